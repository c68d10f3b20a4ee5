// The program's entry: the toolkit's, with the application factory that
// NApp registers. Naming the factory here also links the application object
// in from its library.
#include "app/NApp.h"

wxAppConsole* wxCreateApp();

int main(int argc, char** argv)
{
    wxApp::SetInitializerFunction(wxCreateApp);
    const int status = wxEntry(argc, argv);
    return NApp::commandHandedOver ? 0 : status;
}
