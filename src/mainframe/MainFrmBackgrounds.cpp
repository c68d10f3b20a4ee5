// The viewer backgrounds the rooms choose from: the shipped ones of
// res/backgrounds/ and the ones the user made.
#include "mainframe/MainFrm.h"

#include "room/BackgroundFile.h"

void NMainFrm::LoadBackgrounds()
{
    LoadAllBackgrounds(backgrounds);
    SetViewerBackgrounds(&backgrounds);
}
