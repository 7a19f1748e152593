// The one layout format: what the loader reads, what it refuses (with the file and the
// field), and the objects the builder makes from it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/services/Services.h"
#include "engine/ui/ButtonSystem.h"
#include "engine/ui/Widgets.h"
#include "state/PlayerData.h"
#include "ui/Layout.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutWidgets.h"

namespace {

using nlohmann::json;

// A trailing false marks a widget as optional, so the panel below loads without "Extra", while a
// missing "Title" or "Close" is refused. The kind is part of the demand too.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"Title", LayoutKind::Text},
    {"Close", LayoutKind::Button},
    {"Extra", LayoutKind::Picture, false},
};
// Some button has to be bound to "Close"; "Watch" may stay unbound. A Click that names anything
// else is refused.
constexpr LayoutSchema::Operation kOperations[] = {{"Close"}, {"Watch", false}};
constexpr LayoutSchema kSchema{kWidgets, kOperations};

// A small panel: a board with a title, a close button, a hidden badge and a list.
json Panel() {
    // The order of the elements matters twice. A parent must stand before its children, and the
    // broken cases below address elements by index: Board 0, Title 1, Close 2, Label 3, Badge 4,
    // Rows 5, Bar 6. A new element, even at the end, shifts some of those expectations.
    return json::parse(R"({
      "SortingOrder": 100,
      "Elements": [
        {"Name": "Board", "Kind": "Picture", "Position": [0, 1], "Size": [6, 8], "Sprite": "ui/panel", "Color": "#ffe6c480"},
        {"Name": "Title", "Kind": "Text", "Parent": "Board", "Position": [0, 3], "FontSize": 0.6, "Color": [0.17, 0.16, 0.25], "TextKey": "Text_label_shop"},
        {"Name": "Close", "Kind": "Button", "Parent": "Board", "Position": [2.5, 3.5], "Size": [0.9, 0.9], "Sprite": "ui/icon_close", "Click": "Close"},
        {"Name": "Label", "Kind": "Text", "Parent": "Close", "Position": [0, -0.6], "Text": "Shut", "Align": "Left", "Box": [1.5, 0]},
        {"Name": "Badge", "Kind": "Picture", "Parent": "Board", "Position": [-2, 3], "Order": 7, "Hidden": true},
        {"Name": "Rows", "Kind": "Group", "Parent": "Board", "Position": [0, 1], "Spacing": [0, -1.5]},
        {"Name": "Bar", "Kind": "Bar", "Parent": "Board", "Position": [0, -2], "Size": [4, 0.4], "Sprite": "ui/button", "Fill": 0.25}
      ]
    })");
}

TEST(LayoutTest, ReadsEveryFieldAndPlacesChildrenOnTheirParents) {
    const Layout layout = Layout::Parse(Panel(), engine::DataContext("panel.json"), kSchema);
    // Fatal, because the lookups below are dereferenced without a check of their own.
    ASSERT_EQ(layout.elements.size(), 7u);
    EXPECT_EQ(layout.file, "panel.json");

    const LayoutElement& board = *layout.Find("Board");
    EXPECT_EQ(board.kind, LayoutKind::Picture);
    EXPECT_EQ(board.size, (engine::Vector2{6, 8}));
    // The colour reads as red, green, blue, alpha in pairs of digits: green e6 is 230 of 255,
    // about 0.902, and alpha 80 is 128 of 255, about 0.502.
    EXPECT_NEAR(board.color.g, 0xe6 / 255.0f, 1e-6);
    EXPECT_NEAR(board.color.a, 0x80 / 255.0f, 1e-6);

    const LayoutElement& title = *layout.Find("Title");
    EXPECT_EQ(title.textKey, "Text_label_shop");
    EXPECT_FLOAT_EQ(title.fontSize, 0.6f);
    // Positions add up along the parents: Board (0, 1) plus Title (0, 3) gives (0, 4).
    EXPECT_EQ(layout.RootPosition(title), (engine::Vector3{0, 4, 0}));
    // Three levels deep: Board (0, 1), Close (2.5, 3.5) and Label (0, -0.6) add up to (2.5, 3.9).
    EXPECT_EQ(layout.RootPosition(*layout.Find("Label")), (engine::Vector3{2.5f, 3.9f, 0}));
    EXPECT_EQ(layout.Find("Label")->align, engine::Text::Align::Left);
    EXPECT_EQ(layout.Find("Label")->box, (engine::Vector2{1.5f, 0}));
    EXPECT_EQ(layout.Find("Close")->click, "Close");
    EXPECT_TRUE(layout.Find("Badge")->hidden);
    // The file gives two numbers for the spacing, and the missing z is 0.
    EXPECT_EQ(layout.Find("Rows")->spacing, (engine::Vector3{0, -1.5f, 0}));
    EXPECT_FLOAT_EQ(layout.Find("Bar")->fill, 0.25f);

    // A root element draws at the layout's order, a child one above its parent, and an
    // element with its own order at the layout's order plus that.
    EXPECT_EQ(layout.SortingOrderOf(board), 100);
    EXPECT_EQ(layout.SortingOrderOf(title), 101);
    // Label hangs on Close, which hangs on Board, so it is two steps above the layout's 100.
    EXPECT_EQ(layout.SortingOrderOf(*layout.Find("Label")), 102);
    // The badge's own 7 counts from the layout's 100 and not from Board's order or depth.
    EXPECT_EQ(layout.SortingOrderOf(*layout.Find("Badge")), 107);
}

TEST(LayoutTest, BrokenLayoutsNameTheFileAndTheField) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        std::string field;
        std::string problem;  // part of the message
    };
    // Returns a reference into the document, so an edit through it changes the panel itself; the
    // explicit return type keeps it from being a copy. An unknown name throws, which shows a
    // mistake in the test's own table.
    auto row = [](json& d, const char* name) -> json& {
        for (json& element : d["Elements"])
            if (element["Name"] == name) return element;
        throw std::logic_error(name);
    };
    // Each edit should break one rule only, so some change two things. Turning Close into a
    // Picture also removes its Click, which a Picture does not have, and the negative corner first
    // removes the Sprite, which a rounded picture may not have. The doubled Board is appended, so
    // it is reported as element 7.
    const Case cases[] = {
        {"no elements", [](json& d) { d.erase("Elements"); }, "Elements", ""},
        {"unknown layout field", [](json& d) { d["Sorting"] = 3; }, "Sorting", "not a field of a layout"},
        {"unknown kind", [&](json& d) { row(d, "Board")["Kind"] = "Sprite"; }, "Elements[0].Kind", "unknown kind"},
        {"misspelt field", [&](json& d) { row(d, "Board")["Positon"] = {0, 0}; }, "Elements[0].Positon",
         "not a field of a Picture"},
        {"field of another kind", [&](json& d) { row(d, "Board")["FontSize"] = 0.3; }, "Elements[0].FontSize",
         "not a field of a Picture"},
        {"listed twice", [](json& d) { d["Elements"].push_back(d["Elements"][0]); }, "Elements[7].Name", "twice"},
        {"parent listed later", [&](json& d) { row(d, "Board")["Parent"] = "Bar"; }, "Elements[0].Parent",
         "listed before"},
        {"no position", [&](json& d) { row(d, "Title").erase("Position"); }, "Elements[1]", ""},
        {"zero size", [&](json& d) { row(d, "Close")["Size"] = {0, 1}; }, "Elements[2].Size", "above 0"},
        {"zero font", [&](json& d) { row(d, "Title")["FontSize"] = 0; }, "Elements[1].FontSize", "above 0"},
        {"colour out of range", [&](json& d) { row(d, "Title")["Color"] = {1.5, 0, 0}; }, "Elements[1].Color",
         "between 0 and 1"},
        {"colour not hexadecimal", [&](json& d) { row(d, "Board")["Color"] = "#ffe6zz"; }, "Elements[0].Color",
         "hexadecimal"},
        {"text and key", [&](json& d) { row(d, "Title")["Text"] = "Shop"; }, "Elements[1].TextKey", "either"},
        {"an empty box", [&](json& d) { row(d, "Label")["Box"] = {0, 0}; }, "Elements[3].Box", "not both 0"},
        {"bad alignment", [&](json& d) { row(d, "Label")["Align"] = "Middle"; }, "Elements[3].Align", "Left"},
        {"widget of the wrong kind", [&](json& d) { row(d, "Close")["Kind"] = "Picture"; d["Elements"][2].erase("Click"); },
         "Elements[2].Kind", "is a Button of this panel"},
        {"required widget missing", [&](json& d) { row(d, "Title")["Name"] = "Heading"; }, "Elements",
         "required Text 'Title' is missing"},
        {"unknown operation", [&](json& d) { row(d, "Close")["Click"] = "Shut"; }, "Elements[2].Click",
         "offers: Close, Watch"},
        {"required operation unbound", [&](json& d) { row(d, "Close").erase("Click"); }, "Elements",
         "operation 'Close'"},
        {"fill above one", [&](json& d) { row(d, "Bar")["Fill"] = 2; }, "Elements[6].Fill", "between 0 and 1"},
        {"rounded picture with art", [&](json& d) { row(d, "Board")["CornerRadius"] = 0.2; }, "Elements[0].CornerRadius",
         "no Sprite"},
        {"negative corner", [&](json& d) { row(d, "Board").erase("Sprite"); row(d, "Board")["CornerRadius"] = -1; },
         "Elements[0].CornerRadius", "negative"},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh panel, so edits do not pile up.
        json document = Panel();
        // Stays outside the try block, so a mistake in the edit is not taken for a refusal by the
        // loader.
        c.edit(document);
        try {
            Layout::Parse(document, engine::DataContext("layouts/panel.json"), kSchema);
            // Reached only when Parse accepted the document. It does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const engine::DataError& error) {
            EXPECT_EQ(error.File(), "layouts/panel.json") << c.what;
            // A partial match, so a case may name just the element: the missing Position is looked
            // for as "Elements[1]".
            EXPECT_NE(error.Field().find(c.field), std::string::npos) << c.what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << c.what << ": " << error.what();
        }
    }
}

class BuiltLayoutTest : public ::testing::Test {
protected:
    // Create takes no world as an argument, yet the objects it makes are found through this one,
    // so it has to exist before any layout is built.
    engine::World world_;
};

TEST_F(BuiltLayoutTest, MakesOneObjectPerElementWithTheWidgetsOfItsKind) {
    const Layout layout = Layout::Parse(Panel(), engine::DataContext("panel.json"), kSchema);
    engine::GameObject* root = engine::GameObject::Create("Panel");
    // The root is moved off the origin so that world positions differ from those within the
    // layout: Title lies at (0, 4) in the panel and at (1, 4) in the world.
    root->transform()->SetLocalPosition({1, 0, 0});
    BuiltLayout built(layout, root);

    engine::GameObject* title = built.Object("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->transform()->parent(), built.Object("Board")->transform());
    EXPECT_EQ(title->transform()->position(), (engine::Vector3{1, 4, 0}));
    // Without a language controller the keyed text reads the stored language's table
    // (English while none is stored), never its key; a fixed text as written.
    engine::Localization& texts = engine::Services::Localization();
    // Asks for the table in the same way whatever language an earlier test left stored, so the
    // expected text does not depend on the order of the tests.
    const engine::Localization::Table* stored = texts.GetTable(PlayerData::DefaultLanguage);
    if (!stored) stored = texts.GetTable(texts.FallbackLanguage());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(built.Widget<engine::Text>("Title")->text(), stored->at("Text_label_shop"));
    EXPECT_EQ(built.Widget<engine::Text>("Title")->sortingOrder, 101);
    EXPECT_EQ(built.Widget<engine::Text>("Label")->text(), "Shut");
    EXPECT_EQ(built.Widget<engine::Text>("Label")->box, (engine::Vector2{1.5f, 0}));

    const auto* board = built.Widget<engine::SpriteRenderer>("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->sprite.name, "ui/panel");
    EXPECT_EQ(board->sortingOrder, 100);
    // A hidden element is built like the others and only switched off, so it can still be found by
    // name and shown later.
    EXPECT_FALSE(built.Object("Badge")->activeSelf());
    EXPECT_EQ(built.Widget<engine::SpriteRenderer>("Badge")->sortingOrder, 107);

    const auto* bar = built.Widget<engine::Image>("Bar");
    ASSERT_NE(bar, nullptr);
    // A bar is an Image in filled mode, and its Fill of 0.25 becomes the drawn share.
    EXPECT_TRUE(bar->filled);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
    EXPECT_EQ(built.Widget<engine::Button>("Close")->size, (engine::Vector2{0.9f, 0.9f}));
    // An unknown name gives null, so callers have to check names that may be absent.
    EXPECT_EQ(built.Object("Nothing"), nullptr);
}

TEST_F(BuiltLayoutTest, ButtonsAnswerTheOperationTheyAreBoundTo) {
    json document = Panel();
    // A second button with the same Click: one operation may have several buttons. It has no Size,
    // which a button may leave out.
    document["Elements"].push_back(json::parse(
        R"({"Name": "Cross", "Kind": "Button", "Parent": "Board", "Position": [-2.5, 3.5], "Click": "Close"})"));
    // No Parent and no Click. Centred on the origin, its 9 by 16 covers x from -4.5 to 4.5 and y
    // from -8 to 8.
    document["Elements"].push_back(
        json::parse(R"({"Name": "Shade", "Kind": "Button", "Position": [0, 0], "Size": [9, 16]})"));
    const Layout layout = Layout::Parse(document, engine::DataContext("panel.json"), kSchema);
    BuiltLayout built(layout, engine::GameObject::Create("Panel"));

    int closed = 0;
    // One Bind reaches every button that names the operation, so a click on each of the two brings
    // the count to 2.
    built.Bind("Close", [&closed] { ++closed; });
    built.Widget<engine::Button>("Close")->Click();
    built.Widget<engine::Button>("Cross")->Click();
    EXPECT_EQ(closed, 2);
    // With two buttons on the operation, Bound gives the one listed first, which is Close and not
    // Cross.
    EXPECT_EQ(built.Bound("Close"), built.Widget<engine::Button>("Close"));
    // "Watch" is offered by the schema but no button names it, so there is nothing to return.
    EXPECT_EQ(built.Bound("Watch"), nullptr);
    // A button bound to nothing still takes the taps on it: a shade keeps them from a
    // button that lies below it.
    const Layout below = Layout::Parse(json::parse(R"({"SortingOrder": 60, "Elements": [
        {"Name": "Title", "Kind": "Text", "Position": [0, 0]},
        {"Name": "Close", "Kind": "Button", "Position": [0, -6], "Click": "Close"}]})"),
                                       engine::DataContext("hud.json"), kSchema);
    // Built after the panel on purpose: the lower order, 60 against 100, has to decide who gets
    // the tap, not the time of creation.
    BuiltLayout hud(below, engine::GameObject::Create("Hud"));
    // The point (0, -6) is the centre of the HUD's button and also lies within the shade, so both
    // could take it.
    EXPECT_EQ(world_.buttons().HitTest(0, -6), built.Widget<engine::Button>("Shade"));
}

TEST_F(BuiltLayoutTest, AButtonThatCannotBePressedIsDrawnWithItsDisabledTint) {
    json document = Panel();
    // Index 2 is Close in Panel; moving that element would make these lines colour another one.
    document["Elements"][2]["Color"] = {1, 0.8, 0.6};
    document["Elements"][2]["DisabledTint"] = {0.5, 0.5, 0.5};
    const Layout layout = Layout::Parse(document, engine::DataContext("panel.json"), kSchema);
    BuiltLayout built(layout, engine::GameObject::Create("Panel"));
    auto* button = built.Widget<engine::Button>("Close");
    auto* picture = built.Widget<engine::SpriteRenderer>("Close");

    button->interactable = false;
    // The tint is looked for after a frame has run, because setting interactable alone is not
    // expected to repaint the picture.
    world_.RunFrame(1.0 / 60);
    // The tint multiplies the element's own colour: 1, 0.8 and 0.6 times 0.5 give 0.5, 0.4 and
    // 0.3. Alpha stays 1, as neither colour names one.
    EXPECT_EQ(picture->color, (engine::Color{0.5f, 0.4f, 0.3f, 1}));
    button->interactable = true;
    world_.RunFrame(1.0 / 60);
    // The colour returns to exactly what the layout gave, so the tint must be worked out from that
    // colour and not from the one drawn last.
    EXPECT_EQ(picture->color, (engine::Color{1, 0.8f, 0.6f, 1}));
}

TEST_F(BuiltLayoutTest, AGroupWithASpacingStacksItsShownChildren) {
    const Layout layout = Layout::Parse(Panel(), engine::DataContext("panel.json"), kSchema);
    BuiltLayout built(layout, engine::GameObject::Create("Panel"));
    engine::GameObject* rows = built.Object("Rows");
    std::vector<engine::GameObject*> added;
    // The rows are made by code after the build, so the layout knows nothing of them; they belong
    // to the stack only as children of its group.
    for (int i = 0; i < 3; ++i) added.push_back(engine::GameObject::Create("Row", rows->transform()));
    // The middle row is hidden to show whether it leaves a gap.
    added[1]->SetActive(false);
    // Called directly, as no frame runs in this test and the new rows have not been placed yet.
    rows->GetComponent<UILayoutStack>()->Arrange();
    EXPECT_EQ(added[0]->transform()->localPosition(), (engine::Vector3{0, 0, 0}));
    // Only shown children are counted, so the third row takes the second place at 1 times -1.5;
    // counting the hidden one would put it at -3.
    EXPECT_EQ(added[2]->transform()->localPosition(), (engine::Vector3{0, -1.5f, 0}));
}

}  // namespace
