#include "app/appmain.h"

#include <QCoreApplication>

namespace parcelo {

int appMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return 0;
}

} // namespace parcelo
