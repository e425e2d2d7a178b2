// The platform layer's process-wide state put back as the program starts
// with it.
#include "platform/Globals.h"

#include "platform/DisplayLoss.h"
#include "platform/MessageBox.h"
#include "platform/TerminationWatch.h"
#include "platform/audio/AudioDevice.h"

void ResetPlatformGlobals()
{
    SetAudioDeviceFactory(nullptr);
    platform::SetMessageBoxesToLog(false);
    platform::TakeTerminationRequest();
    platform::ForgetTakenTermination();
    platform::MarkEventLoopRunning(false);
    platform::SetDisplayLostHandler(nullptr);
}
