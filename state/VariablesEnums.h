/*
 * Compile-time values read through the class name, with no state and no set-up order.
 */
#pragma once
// Shared animation, sound and wait constants (durations in seconds, volumes 0 to 1).
#include "engine/math/Vector3.h"

class VariablesEnums {
public:
    // Deleted so that no object can be made; the members are all static.
    VariablesEnums() = delete;

    static constexpr float AnimationDurationFade = 0.5f;
    static constexpr float FillAmountDurationFade = 0.2f;
    static constexpr float AnimationDurationShake = 0.3f;
    static constexpr float VolumeMusicPlayer = 0.7f;
    static constexpr float VolumeSoundPlayer = 1.0f;
    static constexpr float WaitForSeconds = 1.0f;
    static constexpr float WaitForHalfSeconds = 0.5f;
    // A fixed quarter of a second, whatever the frame rate.
    static constexpr float WaitForDoubleFrame = 0.25f;
    static constexpr engine::Vector3 AnimationShakeLength{0.1f, 0.1f, 0.1f};
};
