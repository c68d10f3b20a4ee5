// The viewer backgrounds the rooms choose from: the files of res/backgrounds/.
#include "mainframe/MainFrm.h"

#include "room/BackgroundFile.h"

void NMainFrm::LoadBackgrounds()
{
    LoadBackgroundList("res/backgrounds/", backgrounds);
    SetViewerBackgrounds(&backgrounds);
}
