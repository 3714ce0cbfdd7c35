#include "app/appmain.h"
#include "host/hostchannel.h"

// The host stays thin: it answers the application's channel calls (front-most test,
// launch at login) and hands the command line to the application library, which runs
// the event loop and creates the window hidden.
int main(int argc, char **argv)
{
    parcelo::HostChannel channel(parcelo::HostChannel::systemPlatform());
    return parcelo::appMain(argc, argv, &channel);
}
