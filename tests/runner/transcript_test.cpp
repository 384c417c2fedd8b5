// The transcript's lines, which scripts' readers and the end-to-end tests rely on.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/format.h"
#include "runner/transcript.h"

using Expo::Platform::UI::Quote;
using Expo::Runner::Transcript;

// Compares the entire output as one string, so a change in spacing, quoting or line order fails
// here.
TEST(Transcript, StampsEachEventAndIndentsBlocks) {
    std::ostringstream out;
    // The transcript's clock lambda captures this by reference, so assigning to it moves the stamp
    // of later lines.
    double now = 14.5;
    Transcript t(out, [&] { return now; });
    t.SceneLoaded("Auth Scene", false);
    t.SceneLoaded("Exhibitor_Hall_01", true);
    now = 100.25;
    t.PopupShown("Login Failed.", "Wrong \"code\"\nTry again");
    t.PopupClosed("Login Failed.");
    t.SceneUnloaded("Exhibitor_Hall_01");
    // Each line of the block is indented while its own leading blanks are kept, so nesting stays
    // visible.
    t.Dump(7, "View Panel [Visible]\n  Button Ok \"OK\"");
    // The empty last argument is the visible UI, which must print as "(nothing visible)".
    t.StepFailed(9, "wait text Welcome", "no visible text holds \"Welcome\" after 10s", "");
    t.Finished("script completed");

    EXPECT_EQ(out.str(),
              "[    14.50] scene \"Auth Scene\"\n"
              "[    14.50] scene added \"Exhibitor_Hall_01\"\n"
              "[   100.25] popup \"Login Failed.\": \"Wrong \\\"code\\\"\\nTry again\"\n"
              "[   100.25] popup closed \"Login Failed.\"\n"
              "[   100.25] scene removed \"Exhibitor_Hall_01\"\n"
              "[   100.25] dump (line 7)\n"
              "             View Panel [Visible]\n"
              "               Button Ok \"OK\"\n"
              "[   100.25] FAILED line 9: wait text Welcome: no visible text holds \"Welcome\" after 10s\n"
              "             visible UI:\n"
              "             (nothing visible)\n"
              "[   100.25] end: script completed\n");
    // The last line is kept without its time stamp and newline.
    EXPECT_EQ(t.lastLine(), "end: script completed");
}

// A newline becomes a backslash and "n", and the carriage return before it is dropped, so quoted
// text stays on one line.
TEST(Transcript, QuotesEscapeWhatWouldBreakALine) {
    EXPECT_EQ(Quote("a\"b\\c\r\nd"), "\"a\\\"b\\\\c\\nd\"");
    EXPECT_EQ(Quote(""), "\"\"");
}
