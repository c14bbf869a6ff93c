#include <string>
#include <vector>

#include "CommandLine.h"
#include "Cutout.h"
#include "State.h"
#include "Strip.h"

int main(int argc, char* argv[])
{
  std::string outputfile = "test.ps";
  ReadCommandLine(argc, argv, outputfile);

  std::vector<int> outline;
  BuildStrip(outline);
  WritePostScriptCutout(outputfile, Vuv, outline);
  return 0;
}
