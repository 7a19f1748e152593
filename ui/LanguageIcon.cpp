/*
 * Reads the language panel's flag rows from JSON into a list kept in file order, which GetIcon
 * searches from the front.
 */
#include "ui/LanguageIcon.h"

#include "engine/data/DataLoader.h"

LanguageIcon LanguageIcon::Load(const std::filesystem::path& file) {
    const engine::DataContext context = engine::DataContext::ForFile(file);
    const nlohmann::json document = engine::LoadJsonFile(file);
    const nlohmann::json& rows = engine::RequireArray(document, "_LanguageIconProperties", context);
    LanguageIcon asset;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const engine::DataContext row = context.Field("_LanguageIconProperties").Index(i);
        const int id = engine::Require<int>(rows[i], "Id", row);
        // Checked before the cast, so each stored Id is a real enumerator: 5 passes, while 6 and
        // -1 fail.
        if (id < 0 || id >= static_cast<int>(LanguageEnums::kLanguageCount)) {
            row.Field("Id").Fail("not a language id (0 to 5)");
        }
        asset._LanguageIconProperties.push_back(
            {static_cast<LanguageId>(id), engine::Sprite{engine::Require<std::string>(rows[i], "Icon", row)}});
    }
    return asset;
}

LanguageIcon LanguageIcon::LoadDefault() { return Load(engine::DataPath("lang/flags.json")); }

engine::Sprite LanguageIcon::GetIcon(LanguageId id) const {
    // Load does not refuse a repeated Id, so the earlier row wins here.
    for (const LanguageIconProperty& row : _LanguageIconProperties) {
        if (row.Id == id) return row.Icon;
    }
    return {};
}
