#include <string>
#include <vector>

#include "CommandLine.h"
#include "Interaction.h"
#include "Panel.h"
#include "State.h"
#include "Strip.h"
#include "Template.h"

int main(int argc, char* argv[])
{
  if (AnswerAlone(argc, argv))
    return 0; // a question about the program writes nothing and opens no window
  RegisterCallbacks([](meshview::Viewer&) { return false; });
  std::string outputfile = "test.ps";
  ReadCommandLine(argc, argv, outputfile);
  RegisterPanel(outputfile);

  std::vector<int> outline;
  BuildStrip(outline);
  MeshUpdate();
  std::string report;
  if (!options_refused)
    WriteTemplate(outputfile, outline, report);
  if (!noviewer)
    StartViewer();
  return 0;
}
