#pragma once
// Designer data: the flag shown for each language on the language panel.
#include <filesystem>
#include <vector>

#include "engine/ui/Widgets.h"
#include "ui/LanguageEnums.h"

struct LanguageIconProperty {
    LanguageId Id = LanguageId::English;
    engine::Sprite Icon;
};

class LanguageIcon {
public:
    // Reads {"_LanguageIconProperties": [{"Id": 3, "Icon": "flag_de"}, ...]}; a
    // malformed file throws engine::DataError naming the file and the field.
    static LanguageIcon Load(const std::filesystem::path& file);
    // Load of data/lang/flags.json under the data root.
    static LanguageIcon LoadDefault();

    // The icon of the first row for `id`; an empty sprite when no row has it.
    engine::Sprite GetIcon(LanguageId id) const;

    std::vector<LanguageIconProperty> _LanguageIconProperties;
};
