#include "app/appmain.h"

// The host stays thin: it hands the command line to the application library.
int main(int argc, char **argv)
{
    return parcelo::appMain(argc, argv);
}
