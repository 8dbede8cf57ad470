/*
 * Checks the line that missingDisplay gives for a set of environment values, with a fake probe
 * deciding which displays answer. A table holds the cases, and one loop checks both outcomes: no
 * line, or one line with a fixed form. Outside Windows, the real probe is also asked about
 * displays that are not there.
 */
#include "services/display.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

namespace {

using services::DisplayEnvironment;
using services::missingDisplay;

TEST(MissingDisplay, NamesWhatIsMissingOnlyWhenNoDisplayTheToolkitTriesAnswers) {
    const std::optional<std::string> none;
    struct Row {
        const char* what;
        // As the rows fill it: the platform chosen, the X11 display, the Wayland display, the
        // runtime folder and the session type.
        DisplayEnvironment env;
        // What the fake probe answers to. A Wayland display is looked up by its socket path:
        // "/run/user/1" and "wayland-0" give "/run/user/1/wayland-0", while an absolute name such
        // as "/tmp/w/sock" stands alone.
        std::set<std::string> answering;
        const char* said; // a part of the line, or nullptr when the game starts
    };
    // Rows that differ in one value show the rule. With ":0" answering and no compositor, a chosen
    // "wayland" fails, but a mere Wayland session falls back to X11. When both were tried in vain,
    // the line names the Wayland display.
    const Row rows[] = {
        {"an X server on DISPLAY", {none, ":0", none, none, none}, {":0"}, nullptr},
        {"no DISPLAY at all", {none, none, none, none, none}, {}, "DISPLAY is not set"},
        {"an empty DISPLAY", {none, "", none, none, none}, {}, "DISPLAY is not set"},
        {"a DISPLAY with no server", {none, ":7", none, none, none}, {}, "the display :7"},
        {"the X11 platform chosen, no server",
         {"xcb", ":7", none, none, none},
         {},
         "the display :7"},
        {"xcb with an option", {"xcb:nograb", ":0", none, none, none}, {":0"}, nullptr},
        {"a platform that needs no display", {"offscreen", none, none, none, none}, {}, nullptr},
        {"a list ending in one that needs none",
         {"xcb;minimal", none, none, none, none},
         {},
         nullptr},
        {"Wayland chosen, its compositor there",
         {"wayland", none, "wayland-0", "/run/user/1", none},
         {"/run/user/1/wayland-0"},
         nullptr},
        {"Wayland chosen, no compositor",
         {"wayland", ":0", "wayland-0", "/run/user/1", none},
         {":0"},
         "wayland-0"},
        {"Wayland chosen, no WAYLAND_DISPLAY",
         {"wayland", ":0", none, none, none},
         {":0"},
         "WAYLAND_DISPLAY is not set"},
        {"a Wayland session, only X11 answers",
         {none, ":0", "wayland-0", "/run/user/1", "wayland"},
         {":0"},
         nullptr},
        {"a Wayland session, an absolute socket",
         {none, none, "/tmp/w/sock", "/run/user/1", "wayland"},
         {"/tmp/w/sock"},
         nullptr},
        {"a Wayland display outside an X11 session, only X11 answers",
         {none, ":0", "wayland-0", "/run/user/1", none},
         {":0"},
         nullptr},
        {"a Wayland display named, no compositor, no DISPLAY",
         {none, none, "wayland-0", "/run/user/1", none},
         {},
         "wayland-0"},
        {"an X11 session never tries Wayland",
         {none, ":0", "wayland-0", "/run/user/1", "x11"},
         {"/run/user/1/wayland-0"},
         "the display :0"},
        {"a Wayland session, neither answers",
         {none, ":0", "wayland-0", "/run/user/1", "wayland"},
         {},
         "wayland-0"},
    };
    for (const Row& row : rows) {
        // A new probe for each row, so no answers carry over.
        testkit::FakeDisplayProbe probe;
        probe.answering = row.answering;
        const std::optional<std::string> line = missingDisplay(row.env, probe);
        if (!row.said) {
            // The streamed `*line` is evaluated only when the check fails, which is when there is
            // a line.
            EXPECT_FALSE(line) << row.what << ": " << *line;
            continue;
        }
        // ASSERT leaves the test here, because the checks below dereference `line`.
        ASSERT_TRUE(line) << row.what;
        // Only a part of the text is compared, so the wording around it may change; the prefix,
        // the words "desktop session" and the single line may not.
        EXPECT_NE(line->find(row.said), std::string::npos) << row.what << ": " << *line;
        EXPECT_TRUE(line->starts_with("pimlet: ")) << row.what << ": " << *line;
        EXPECT_NE(line->find("desktop session"), std::string::npos) << row.what << ": " << *line;
        EXPECT_EQ(line->find('\n'), std::string::npos) << row.what << ": one line";
    }
}

#ifndef _WIN32
TEST(MissingDisplay, ARealDisplayThatIsNotThereDoesNotAnswer) {
    services::SystemDisplayProbe probe;
    // A display number no test server takes, and a socket path that cannot exist.
    EXPECT_FALSE(probe.x11Answers(":65000"));
    // The parent folder is missing too, so no socket can be there.
    EXPECT_FALSE(probe.waylandAnswers("/nonexistent/pimlet-test/wayland-0"));
}
#endif

} // namespace
