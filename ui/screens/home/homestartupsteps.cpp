#include "ui/screens/home/homestartupsteps.h"

#include "core/log/logger.h"
#include "core/util/errortext.h"

#include <exception>

namespace parcelo {

namespace {

const Logger &initLogger()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

} // namespace

QCoro::Task<> runHomeStartupSteps(std::shared_ptr<HomeStartupEnvironment> env)
{
    co_await env->syncWindowBrightness();
    co_await env->refreshNetworkState();
    if (!env->isMounted())
        co_return;

    std::exception_ptr serverFailure;
    try {
        co_await env->startServer();
    } catch (...) {
        serverFailure = std::current_exception();
    }
    if (serverFailure) {
        // The home screen offers a restart once start-up is done; the steps go on.
        const QString reason = errorText(serverFailure);
        initLogger().warning(QStringLiteral("Starting the server failed"), reason);
        if (env->isMounted())
            env->showErrorSnackBar(reason);
    }

    if (env->portMigrated() && env->isMounted())
        env->showInfoSnackBar(env->portMigratedNotice());

    // Known devices and the /24 probes are left to later scans: right after start-up the
    // announcements and DNS-SD answers find the peers sooner.
    co_await env->smartScanAfterRestart();
    env->scheduleAutostartSync();
}

} // namespace parcelo
