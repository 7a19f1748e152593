// The message layer's layouts: a file that lacks what the view needs stops the game
// with a message naming the file and the problem.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engagement/UIMessageManager.h"
#include "engine/data/DataLoader.h"
#include "ui/Layout.h"

namespace {

// Takes each shipped layout, breaks it in memory in one way and expects the parser to refuse it
// with an error that names the file and the fault. Each table row pairs a layout with the view's
// own schema, an edit and a piece of the expected message; the loop parses the document as loaded,
// applies the edit and parses again. The files on disk are only read.
TEST(MessageLayoutTest, BrokenMessageLayoutsNameTheFileAndTheProblem) {
    struct Case {
        const char* what;
        const char* layout;
        const LayoutSchema& schema;
        std::function<void(nlohmann::json&)> edit;
        const char* problem;
    };
    const auto rename = [](const char* from, const char* to) {
        // Copies the two pointers into the returned function; they point to string literals, which
        // outlive it.
        return [from, to](nlohmann::json& d) {
            for (auto& row : d["Elements"])
                if (row["Name"] == from) row["Name"] = to;
        };
    };
    const auto unbind = [](const char* operation) {
        return [operation](nlohmann::json& d) {
            // Rows without a "Click" count as an empty string here, so they are passed over
            // instead of raising a JSON error.
            for (auto& row : d["Elements"])
                if (row.value("Click", "") == operation) row.erase("Click");
        };
    };
    const Case cases[] = {
        {"no button accepts the rate prompt", "message_rate", UIMessageManager::RateSchema(), unbind("Rate"),
         "operation 'Rate'"},
        {"the rate prompt cannot be closed", "message_rate", UIMessageManager::RateSchema(), unbind("Close"),
         "operation 'Close'"},
        {"the forced message's text missing", "message_force", UIMessageManager::ForceSchema(),
         rename("ForceText", "Text"), "required Text 'ForceText' is missing"},
        {"the notice's icon drawn as a text", "message_notice", UIMessageManager::NoticeSchema(),
         [](nlohmann::json& d) {
             for (auto& row : d["Elements"])
                 if (row["Name"] == "NoticeIcon") {
                     // Size and Sprite go along with the kind, so that the row reads as a text and
                     // the complaint is about the kind.
                     row["Kind"] = "Text";
                     row.erase("Size");
                     row.erase("Sprite");
                 }
         },
         "'NoticeIcon' is a Picture of this panel"},
        {"the toast's text missing", "toast", UIMessageManager::ToastSchema(), rename("MessageText", "Text"),
         "required Text 'MessageText' is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = Layout::PathOf(c.layout);
        nlohmann::json document = engine::LoadJsonFile(file);
        // The unedited document must parse first; otherwise the error caught below could come from
        // the file and not from the edit.
        EXPECT_NO_THROW(Layout::Parse(document, engine::DataContext::ForFile(file), c.schema));
        c.edit(document);
        try {
            Layout::Parse(document, engine::DataContext::ForFile(file), c.schema);
            // Reached only if the parser let the broken document through.
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& error) {
            // Compares the bare file names, so the directory part of the reported path doesn't
            // matter.
            EXPECT_EQ(std::filesystem::path(error.File()).filename(), file.filename());
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
}

}  // namespace
