#pragma once
// The view of the message layer: the toast strip, the notice strip with its icon, the
// forced message and the rate prompt, each built from its layout (data/layouts/toast.json,
// message_notice.json, message_force.json, message_rate.json). Its buttons answer the
// forced message and the rate prompt; the timing lives in MessageManager.
//
// Talks to: MessageManager (hides, callbacks), ApplicationManager (store page),
// PlayerData (IsOpenRate), the sound manager.
#include "engine/core/Object.h"
#include "engine/core/Component.h"
#include "ui/Layout.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class Text;
class Transform;
}  // namespace engine

class MessageManager;

// The four layouts of the message layer.
struct MessageLayouts {
    Layout toast;   // the strip of the alerts (the same file as the plain toast drawer's)
    Layout notice;
    Layout force;
    Layout rate;

    // Whether all four files are shipped.
    static bool Exists();
    static MessageLayouts Load();
};

class UIMessageManager : public engine::Component {
public:
    UIMessageManager() = default;
    UIMessageManager(const UIMessageManager&) = delete;
    UIMessageManager& operator=(const UIMessageManager&) = delete;

    // What each overlay needs of its layout.
    static const LayoutSchema& ToastSchema();
    static const LayoutSchema& NoticeSchema();
    static const LayoutSchema& ForceSchema();
    static const LayoutSchema& RateSchema();
    // Creates the message layer (manager and view, every overlay hidden) under `parent`.
    static MessageManager* Build(engine::Transform* parent, const MessageLayouts& layouts);

    // Forced message buttons: accept / close (tap sound, hidden, its callback once).
    void AcceptMessage();
    void CloseForceMessage();
    // Rate prompt buttons: accept opens the store page and remembers it; close only hides.
    void AcceptRate();
    void CloseRate();

    // Shows `object` at scale 0 and scales it to 1 with an out-back ease (real time).
    static void PopIn(engine::GameObject* object);

    engine::Ref<engine::GameObject> _TransformMessageHud;   // the toast strip
    engine::Ref<engine::GameObject> _TransformNoticeHud;    // the notice strip
    engine::Ref<engine::GameObject> _TransformForceGroup;   // the forced message
    engine::Ref<engine::GameObject> transform_rate_hud;     // the rate prompt
    engine::Ref<engine::GameObject> transform_rate_board;   // its board, popped in
    engine::Ref<engine::Text> _MessageText;
    engine::Ref<engine::Text> _NoticeText;
    engine::Ref<engine::SpriteRenderer> _NoticeIcon;
    engine::Ref<engine::Text> _ForceText;
    engine::Ref<engine::GameObject> transform_close_update;  // the forced message's close button
    engine::Ref<engine::Text> _Description_Rate;
    engine::Ref<engine::Text> label_rate_now;
    engine::Ref<MessageManager> _MessageManager;

private:
    void RecordTouchButton(const char* name);
};
