#include <string>
#include <vector>

#include "CommandLine.h"
#include "Cutout.h"
#include "Interaction.h"
#include "State.h"
#include "Strip.h"

int main(int argc, char* argv[])
{
  if (AnswerAlone(argc, argv))
    return 0; // a question about the program writes nothing and opens no window
  RegisterCallbacks([](meshview::Viewer&) { return false; });
  std::string outputfile = "test.ps";
  ReadCommandLine(argc, argv, outputfile);

  std::vector<int> outline;
  BuildStrip(outline);
  MeshUpdate();
  WritePostScriptCutout(outputfile, Vuv, outline);
  StartViewer();
  return 0;
}
