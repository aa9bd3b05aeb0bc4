
namespace app {

#pragma once
// recplay: plays the recording appended to its own file (a self-playing
// program made with `rectool bundle`), or the one appended to the player file
// named on its command line or chosen in the open dialog. The program's entry
// hands its arguments here; returns the program's status.
int runRecplay(int argc, char** argv);

}  // namespace app
