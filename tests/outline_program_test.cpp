// Templates a cutter could not follow are never written: the real program
// says why in one line and leaves the file as it was.
#include <string>
#include <vector>

#include "program_run.h"

namespace {

// A cone much wider at the bottom than at the top, cut so flat that its
// narrower turns rise less than its gap: there the strip's upper rim lies
// below its lower one and the strip folds over itself, which no template
// can be cut from (its wide turns keep it from being too narrow to cut
// everywhere, which is refused in other words). A right angle and a flat
// cut whose turns do rise more than the gap write their pages.
TEST_F(Program, AStripThatFoldsOverItselfIsNeverWritten)
{
  Write("flat.pdf", "earlier");
  const Outcome refused = Start({"60", "5", "5", "0.2865", "flat.pdf", "-noviewer"});
  EXPECT_EQ(refused.status, 0);
  ASSERT_EQ(refused.lines.size(), 1u);
  EXPECT_EQ(refused.lines[0],
            "[ERROR] Cannot write the template to \"flat.pdf\": from 4.52037 cm up the turns "
            "rise less than the gap of 0.5 mm between them, so the strip's upper rim lies below "
            "its lower one there and it folds over itself; give a smaller gap or a steeper cut "
            "angle; nothing was written");
  EXPECT_EQ(Read("flat.pdf"), "earlier");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"18.85", "9.42", "5", "1", "flat.svg"},
        std::vector<std::string>{"18.85", "9.42", "5", "90", "hat.dxf"}}) {
    std::vector<std::string> with = args;
    with.push_back("-noviewer");
    const Outcome written = Start(with);
    ASSERT_EQ(written.lines.size(), 2u) << args[3];
    EXPECT_EQ(written.lines[0].rfind("Wrote " + args[4] + ": ", 0), 0u) << written.lines[0];
    EXPECT_TRUE(Exists(args[4])) << args[4];
  }
}

} // namespace
