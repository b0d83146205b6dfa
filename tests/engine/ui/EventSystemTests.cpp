/*
 * Checks how pointers reach the UI: which objects a point hits, when buttons report press, release
 * and click, and how a scroll view takes drags and the wheel. Input comes from scripts, from a
 * list of per-frame steps, or straight into the engine's input snapshot where only a query is
 * tested. Results are read from button logs, from a component that receives the click messages, or
 * from the position of the scrolled content. Points are screen pixels with y growing upwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ScrollRect.hpp"
#include "support/UiFixture.hpp"

using namespace engine;

namespace {

// Counts the messages a layout wires to its buttons.
class ClickReceiver final : public Component {
  public:
    // Handlers are registered by name, so these strings have to equal the messages set on the
    // template's buttons.
    ClickReceiver() {
        AddMessageHandler("OnUseClick", [this] { ++useClicks; });
        AddMessageHandler("OnCloseClick", [this] { ++closeClicks; });
    }
    int useClicks = 0;
    int closeClicks = 0;
};

std::string TouchLine(const char* verb, Vector2 p) {
    // Gives a whole script line for finger 0, line end included, so calls can be joined with `+`
    // to form a script.
    return std::string("touch ") + verb + " 0 " + std::to_string(p.x) + " " + std::to_string(p.y) +
           "\n";
}

// Plays a fixed list of per-frame steps on the snapshot, for what scripts cannot do.
class StepSource final : public InputSource {
  public:
    explicit StepSource(std::vector<std::function<void(InputState&)>> steps)
        : steps_(std::move(steps)) {}
    void Poll(InputState& state) override {
        // One step per poll, in order. Once the list is used up, the snapshot is left as it is.
        if (next_ < steps_.size()) {
            steps_[next_++](state);
        }
    }

  private:
    std::vector<std::function<void(InputState&)>> steps_;
    size_t next_ = 0;
};

}  // namespace

// The template panel on a 1920x1080 screen (one canvas unit per pixel).
class EventSystemTest : public UiFixture {
  protected:
    void SetUp() override {
        // The base class goes first, because the lines below already use `eng`.
        UiFixture::SetUp();
        eng->SetScreenSize(1920, 1080);
        canvas = MakeCanvas();
        panel = Panel(canvas);
        receiver = panel->AddComponent<ClickReceiver>();
    }
    Button* ButtonNamed(const char* name) { return panel->Find(name)->GetComponent<Button>(); }
    Vector2 CentreOf(const char* path) {
        // Read from the layout at the time of the call, so a point taken before the panel moves no
        // longer fits afterwards.
        return panel->Find(path)->GetComponent<RectTransform>()->screenRect().center();
    }

    Canvas* canvas = nullptr;
    GameObject* panel = nullptr;
    ClickReceiver* receiver = nullptr;
};

TEST_F(EventSystemTest, ATapOnAButtonClicksItOnce) {
    ButtonLog use(ButtonNamed("UseButton"));
    ButtonLog close(ButtonNamed("CloseButton"));
    // The closing wait leaves room for a stray second press or click to show up in the counts.
    PlayAll("wait 1\ntap UseButton\nwait 5\n");
    EXPECT_EQ(use.presses, 1);
    EXPECT_EQ(use.releases, 1);
    EXPECT_EQ(use.clicks, 1);
    EXPECT_EQ(receiver->useClicks, 1) << "the click sends the message wired in the layout";
    EXPECT_EQ(close.presses + close.clicks + receiver->closeClicks, 0);
}

TEST_F(EventSystemTest, AHeldButtonReportsPressAndReleaseAtTheirMoments) {
    Button* button = ButtonNamed("UseButton");
    ButtonLog log(button);
    Vector2 centre = CentreOf("UseButton");
    struct Case {
        const char* name;
        Vector2 releaseAt;
        int clicks;
    };
    // The label is a child without raycasts: touching it is touching the button.
    const Case cases[] = {
        {"lifted on the button", centre + Vector2{60, 0}, 1},
        {"slid off and lifted beside it", centre + Vector2{0, -200}, 0},
    };
    for (const Case& c : cases) {
        // One engine serves both cases, so the counts start again from zero. The button is 240x80:
        // a lift 60 to the right of its centre is still on it, one 200 below is far off.
        log.presses = log.releases = log.clicks = 0;
        ScriptInputSource& source =
            Play(TouchLine("down", centre) + "wait 10\n" + TouchLine("move", c.releaseAt) +
                 "wait 1\n" + TouchLine("up", c.releaseAt) + "wait 2\n");
        // Five frames end well inside the ten of waiting, so the press is in and the finger has
        // neither moved nor lifted.
        Frames(5);
        EXPECT_EQ(log.presses, 1) << c.name;
        EXPECT_TRUE(button->isPressed()) << c.name;
        EXPECT_EQ(log.releases, 0) << c.name << ": still held";
        while (!source.done()) {
            Frames(1);
        }
        EXPECT_FALSE(button->isPressed()) << c.name;
        EXPECT_EQ(log.presses, 1) << c.name;
        // The release is reported in both cases; where the finger lifts decides only whether there
        // is a click.
        EXPECT_EQ(log.releases, 1) << c.name;
        EXPECT_EQ(log.clicks, c.clicks) << c.name;
    }
}

TEST_F(EventSystemTest, ATapRefusesWhatNoFingerCouldPressOffScreenOrUnderAWindowInFront) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;  // empty: the tap goes through
    };
    // The lambdas capture `this` rather than the panel, because each case runs SetUp again before
    // it arranges anything, and `panel` then points to a new object.
    const Case cases[] = {
        {"on its window", [] {}, ""},
        {"its window parked off screen",
         [this] {
             auto* rect = panel->GetComponent<RectTransform>();
             rect->SetAnchoredPosition(rect->anchoredPosition() + Vector2{0.0f, 5000.0f});
         },
         "'UseButton' is off screen"},
        {"a window in front",
         [this] {
             Canvas* front = MakeCanvas(0.5f, "Front");
             // The higher order puts this canvas in front, and the cover, anchored to all four
             // edges, fills it.
             front->screenOrder = 5;
             ImageAt(front->gameObject(), "Cover", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
         },
         "'UseButton' is covered by 'Cover'"},
    };
    for (const Case& c : cases) {
        // A failed script ends the run, so every case has an engine of its own.
        TearDown();
        SetUp();
        c.arrange();
        Frames(1);
        // Made after SetUp, since it has to watch the button of the new engine.
        ButtonLog log(ButtonNamed("UseButton"));
        ScriptInputSource& source = Play("tap UseButton\nwait 2\n");
        Frames(4);
        // Where the tap must fail, the button must not have seen a press either.
        if (*c.message) {
            ASSERT_TRUE(source.failure()) << c.name;
            EXPECT_NE(source.failure()->message.find(c.message), std::string::npos)
                << c.name << " -> " << source.failure()->message;
            EXPECT_EQ(log.presses, 0) << c.name;
        } else {
            EXPECT_FALSE(source.failure()) << c.name;
            EXPECT_EQ(log.clicks, 1) << c.name;
        }
    }
}

TEST_F(EventSystemTest, ANonInteractableButtonGivesNothingAndShieldsWhatIsBehind) {
    // A second button exactly behind the use button.
    auto* behind = ImageAt(panel, "Behind", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 30}, {240, 80}});
    // The first sibling is painted first and so lies lowest, under the use button.
    behind->gameObject()->SetAsFirstSibling();
    ButtonLog behindLog(behind->gameObject()->AddComponent<Button>());
    Button* use = ButtonNamed("UseButton");
    use->interactable = false;
    ButtonLog log(use);
    PlayAll("tap UseButton\nwait 2\n");
    EXPECT_EQ(log.presses + log.releases + log.clicks, 0);
    EXPECT_EQ(receiver->useClicks, 0);
    EXPECT_EQ(behindLog.presses + behindLog.clicks, 0);

    // The snapshot is written directly and asked at once, with no frame in between.
    eng->input().mousePosition = CentreOf("UseButton");
    EXPECT_TRUE(events().IsPointerOverGameObject()) << "it still covers the world";
}

TEST_F(EventSystemTest, ACancelledTouchReleasesWithoutAClick) {
    ButtonLog log(ButtonNamed("UseButton"));
    Vector2 at = CentreOf("UseButton");
    auto nothing = [](InputState&) {};
    // Frame 0 presses and frame 2 cancels at the same point. The finger never left the button, so
    // it is the phase alone that costs the click.
    eng->SetInputSource(std::make_unique<StepSource>(std::vector<std::function<void(InputState&)>>{
        [at](InputState& s) { s.BeginTouch(0, at); }, nothing,
        [at](InputState& s) { s.EndTouch(0, at, TouchPhase::Canceled); }, nothing}));
    Frames(4);
    EXPECT_EQ(log.presses, 1);
    EXPECT_EQ(log.releases, 1);
    EXPECT_EQ(log.clicks, 0);
}

TEST_F(EventSystemTest, AButtonDisabledWhileHeldLetsGo) {
    Button* use = ButtonNamed("UseButton");
    ButtonLog log(use);
    ScriptInputSource& source = Play(TouchLine("down", CentreOf("UseButton")) + "wait 5\n" +
                                     TouchLine("up", CentreOf("UseButton")) + "wait 1\n");
    // Frame 0 presses and frame 1 holds; the script would lift the finger only in frame 5.
    Frames(2);
    ASSERT_TRUE(use->isPressed());
    use->gameObject()->SetActive(false);
    // No frame has run since the object was hidden, so hiding it must release the button by
    // itself.
    EXPECT_EQ(log.releases, 1) << "hidden while held";
    // Plays on through the finger's own lift, which must add neither a second release nor a click.
    while (!source.done()) {
        Frames(1);
    }
    EXPECT_EQ(log.releases, 1);
    EXPECT_EQ(log.clicks, 0) << "an inactive button is not clicked";
}

TEST_F(EventSystemTest, RaycastsGoTopmostFirstAndSkipWhatCannotBeHit) {
    GameObject* root = canvas->gameObject();
    // Centred at (260, 540), left of the panel, so that the panel does not appear in the lists
    // below.
    RectSpec square{.position = {-700, 0}, .size = {200, 200}};
    Image* a = ImageAt(root, "A", square);
    Image* b = ImageAt(root, "B", square);
    Image* c = ImageAt(b->gameObject(), "C", {.size = {50, 50}});
    Image* hidden = ImageAt(root, "Hidden", square);
    hidden->gameObject()->SetActive(false);
    Image* decoration = ImageAt(root, "Decoration", square);
    decoration->raycastTarget = false;
    Image* disabled = ImageAt(root, "Disabled", square);
    disabled->SetEnabled(false);
    Vector2 centre = b->rectTransform()->screenRect().center();
    // 90 from the centre is inside the square, whose half is 100, and outside C, whose half is 25.
    Vector2 edge = centre + Vector2{90, 90};
    using List = std::vector<GameObject*>;
    GameObject* ga = a->gameObject();
    GameObject* gb = b->gameObject();
    GameObject* gc = c->gameObject();

    // Hidden, Decoration and Disabled are later siblings on the same square, so they would come
    // first if they could be hit.
    EXPECT_EQ(events().RaycastAll(centre), (List{gc, gb, ga})) << "a child lies over its parent";
    EXPECT_EQ(events().RaycastAll(edge), (List{gb, ga}));
    gb->SetAsFirstSibling();
    EXPECT_EQ(events().RaycastAll(edge), (List{ga, gb})) << "the later sibling is on top";

    Canvas* over = MakeCanvas(0.5f, "Overlay");
    Image* popup = ImageAt(over->gameObject(), "Popup", square);
    // The same popup goes from last to first as its canvas's order goes from -1 to 1; the order of
    // canvases comes before that of siblings.
    over->screenOrder = -1;
    EXPECT_EQ(events().RaycastAll(edge), (List{ga, gb, popup->gameObject()}));
    over->screenOrder = 1;
    EXPECT_EQ(events().RaycastAll(edge), (List{popup->gameObject(), ga, gb}));
}

TEST_F(EventSystemTest, ThePointerIsOverUiOnThePanelAndNotBesideIt) {
    Rect panelRect = panel->GetComponent<RectTransform>()->screenRect();
    struct Case {
        const char* name;
        Vector2 point;
        bool over;
    };
    // The points lie two pixels inside and five outside the edges, so a rectangle only slightly
    // off would already fail.
    const Case cases[] = {
        {"panel corner", {panelRect.x + 2, panelRect.y + 2}, true},
        {"under the title text", CentreOf("Title"), true},
        {"beside the panel", {panelRect.x - 5, panelRect.center().y}, false},
        {"above the panel", {panelRect.center().x, panelRect.y + panelRect.height + 5}, false},
    };
    for (const Case& c : cases) {
        eng->input().mousePosition = c.point;
        EXPECT_EQ(events().IsPointerOverGameObject(), c.over) << c.name << " (mouse)";
        eng->input().BeginTouch(4, c.point);
        // With an id the question is about that finger, without one about the mouse. Finger 5 has
        // no touch and gives false even where the mouse is over the panel.
        EXPECT_EQ(events().IsPointerOverGameObject(4), c.over) << c.name << " (finger 4)";
        EXPECT_FALSE(events().IsPointerOverGameObject(5)) << "no such finger";
        // Finger 4 has to go, or the next case would begin a touch that is still in the snapshot.
        eng->input().touches.clear();
    }
    panel->SetActive(false);
    // `panelRect` was read before the panel was hidden, so this is the place where it used to
    // show.
    eng->input().mousePosition = panelRect.center();
    EXPECT_FALSE(events().IsPointerOverGameObject()) << "a hidden panel covers nothing";
}

TEST_F(EventSystemTest, TheMouseClicksLikeATouch) {
    ButtonLog log(ButtonNamed("CloseButton"));
    Vector2 at = CentreOf("CloseButton");
    std::string xy = std::to_string(at.x) + " " + std::to_string(at.y);
    // The wait is needed: a script may not lift the mouse button in the frame it went down.
    PlayAll("mouse down " + xy + "\nwait 1\nmouse up " + xy + "\nwait 1\n");
    EXPECT_EQ(log.clicks, 1);
    EXPECT_EQ(receiver->closeClicks, 1);
}

// A 400x300 viewport in the screen's middle; the content is anchored to its top edge.
class ScrollTest : public UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        eng->SetScreenSize(1920, 1080);
        Canvas* canvas = MakeCanvas();
        // On the screen this covers 760 to 1160 across and 390 to 690 in height.
        viewport = ImageAt(canvas->gameObject(), "Viewport", {.size = {400, 300}})->rectTransform();
        scroll = viewport->gameObject()->AddComponent<ScrollRect>();
        // Hangs from the viewport's top edge and takes its width. At 900 high it can move up by
        // 900 - 300 = 600 before its bottom edge meets the viewport's.
        content =
            Element(viewport->gameObject(), "Content", {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 900}});
        scroll->content = content;
        // The top 100 of the content, 590 to 690 on the screen at rest, so a drag from the default
        // start at y 540 does not begin on this button.
        item = ImageAt(content->gameObject(), "Item", {{0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 100}})
                   ->gameObject()
                   ->AddComponent<Button>();
    }
    // Drags from `from` by the given steps, one frame each, and lifts the finger.
    void Drag(const std::vector<Vector2>& steps, Vector2 from = {960, 540}) {
        std::string script = TouchLine("down", from) + "wait 1\n";
        Vector2 at = from;
        for (Vector2 step : steps) {
            // Steps are relative while the script wants positions, so they are summed: {0, 4} and
            // {30, 246} from (960, 540) give (960, 544) and (990, 790).
            at += step;
            script += TouchLine("move", at) + "wait 1\n";
        }
        PlayAll(script + TouchLine("up", at) + "wait 1\n");
    }

    RectTransform* viewport = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    Button* item = nullptr;
};

TEST_F(ScrollTest, DraggingMovesTheContentWithinItsLimits) {
    struct Case {
        const char* name;
        Vector2 contentSize;
        std::vector<Vector2> steps;
        float contentY;  // anchored position after the drag
    };
    // Dragging up raises the anchored y, which stays between 0 and the content height less 300. So
    // 400 + 900 = 1300 ends at 600, and content 200 high has no room to move. In the first case
    // the opening step of 4 is too small to begin a drag, yet it counts towards the 250.
    const Case cases[] = {
        {"up by 250, following the finger from the press", {0, 900}, {{0, 4}, {30, 246}}, 250},
        {"far up stops at the bottom edge", {0, 900}, {{0, 400}, {0, 900}}, 600},
        {"down from the top stays at the top", {0, 900}, {{0, -300}}, 0},
        {"content shorter than the view rests at the top", {0, 200}, {{0, 150}}, 0},
    };
    for (const Case& c : cases) {
        // The position left by the case before would otherwise be the start of this one.
        content->SetAnchoredPosition({});
        content->SetSizeDelta(c.contentSize);
        Drag(c.steps);
        EXPECT_FLOAT_EQ(content->anchoredPosition().y, c.contentY) << c.name;
        EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0.0f) << c.name << ": vertical only";
    }
}

TEST_F(ScrollTest, TheMouseWheelOverTheViewScrollsTheContent) {
    auto wheel = [](Vector2 at, float notches) {
        return [at, notches](InputState& s) {
            s.mousePosition = at;
            s.mouseScroll = {0, notches};
        };
    };
    // One notch is 40: three down give 120, then one up gives 80. The third step points left of
    // the view, which begins at x 760. The last asks for 80 + 50 * 40 = 2080 and is held at the
    // limit of 600.
    eng->SetInputSource(std::make_unique<StepSource>(std::vector<std::function<void(InputState&)>>{
        wheel({960, 540}, -3), wheel({960, 540}, 1), wheel({100, 100}, -5),
        wheel({960, 680}, -50)}));
    Frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 120.0f) << "down three notches of 40 px";
    Frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 80.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 80.0f) << "the wheel beside the view";
    // Scrolled by 80, the item covers 670 to 770, so y 680 is on it and still inside the view. The
    // wheel must reach the scroll view although a button lies on top.
    ASSERT_EQ(events().RaycastAll({960, 680}).front(), item->gameObject());
    Frames(1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600.0f) << "clamped, over a button inside";
}

TEST_F(ScrollTest, ADragThatStartsOnAButtonInTheContentIsNoClick) {
    ButtonLog log(item);
    Vector2 onItem = item->gameObject()->GetComponent<RectTransform>()->screenRect().center();
    // The content stays where it was too: the final position is 80, not 85, and `onItem` is still
    // the item's centre for the next drag.
    Drag({{0, 5}}, onItem);
    EXPECT_EQ(log.clicks, 1) << "a wobble under the drag threshold is still a tap";
    Drag({{0, 40}, {0, 40}}, onItem);
    EXPECT_EQ(log.presses, 2);
    EXPECT_EQ(log.releases, 2) << "the drag took the press over";
    EXPECT_EQ(log.clicks, 1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 80.0f);
}

TEST_F(ScrollTest, ContentScrolledOutOfTheViewCannotBeHit) {
    // The item now covers 640 to 740, while the view ends at 690.
    content->SetAnchoredPosition({0, 50});  // the upper half of the item sticks out above
    Rect itemRect = item->gameObject()->GetComponent<RectTransform>()->screenRect();
    Rect view = viewport->screenRect();
    ASSERT_GT(itemRect.y + itemRect.height, view.y + view.height);
    // Both points, at y 700 and 680, are within the item's own rectangle; what tells them apart is
    // the edge of the view.
    Vector2 outside{itemRect.center().x, view.y + view.height + 10};
    Vector2 inside{itemRect.center().x, view.y + view.height - 10};
    EXPECT_TRUE(events().RaycastAll(outside).empty());
    EXPECT_EQ(events().RaycastAll(inside).front(), item->gameObject());
}
