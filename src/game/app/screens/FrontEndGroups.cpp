// The front end's resource groups.
#include "game/app/screens/FrontEndGroups.h"

std::vector<TString> FrontEndGroups(int32_t comic)
{
    std::vector<TString> groups = {"helper", "main_menu", "map", "core_audio", "window_audio"};
    // -1 means no comics; any other number adds the shared "comics" group plus that number's
    // picture and sound groups, e.g. 3 adds comics_3 and comics_3_audio.
    if (comic != -1)
    {
        groups.push_back("comics");
        groups.push_back(TString::Format("comics_%d", comic));
        groups.push_back(TString::Format("comics_%d_audio", comic));
    }
    return groups;
}
