// The reference account service as a program of its own. It prints the port it listens
// on as the first line of stdout (the game reads it when it starts the service as a
// child), logs to stderr, and stops on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "tools/account_service/Config.h"
#include "tools/account_service/Service.h"

int main(int argc, char** argv) {
    spdlog::set_default_logger(spdlog::stderr_color_mt("account_service"));
    account::CommandLine cl;
    try {
        cl = account::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "account_service: " << e.what() << " (--help lists the options)\n";
        return 2;
    }
    if (cl.help) {
        std::cout << account::kUsage;
        return 0;
    }
    try {
        if (cl.block || cl.unblock) {
            account::Store store(cl.options.dbPath);
            const std::string& id = cl.block ? *cl.block : *cl.unblock;
            if (!store.SetBlocked(id, cl.block.has_value())) {
                std::cerr << "account_service: no user " << id << "\n";
                return 1;
            }
            return 0;
        }
        if (cl.exitWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() == 1) return 0;  // the parent is already gone
        }
        // The signals are taken by this thread alone (sigwait), so every thread the
        // server starts inherits the block.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::signal(SIGPIPE, SIG_IGN);

        account::AccountService service(cl.options);
        int port = service.Start();
        std::printf("%d\n", port);
        std::fflush(stdout);
        int sig = 0;
        sigwait(&signals, &sig);
        spdlog::info("stopping on signal {}", sig);
        service.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "account_service: " << e.what() << "\n";
        return 1;
    }
}
