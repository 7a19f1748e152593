// The service as the game will start it: a child process on a free loopback port that
// prints the port first, over HTTP or HTTPS, and stops on SIGTERM.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <fstream>
#include <vector>

#include "tests/tools/ServiceFixture.h"

namespace account_test {
namespace {

// Starts the service executable as a child process and reads its standard output through a pipe. A
// test creates a Child, reads the first line to learn the port, talks to the service over HTTP or
// HTTPS, and then ends it with Stop or collects its exit code with Wait. The object owns the
// process and the pipe, and a child that was not waited for is killed on destruction, so a failed
// assertion leaves no process behind.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        // The program path becomes the first argument, which execv below uses both as the file to
        // run and as argv[0].
        args.insert(args.begin(), ACCOUNT_SERVICE_EXECUTABLE);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit leaves at once, without running the cleanup and
            // test code copied from the parent, and 127 differs from the exit codes the tests
            // expect.
            _exit(127);
        }
        // The parent has to drop its copy of the write end, or reading would not see the end of
        // the output when the child exits, and FirstLine would block.
        close(out[1]);
        stdout_ = fdopen(out[0], "r");
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stdout_) fclose(stdout_);
    }
    // The first line of stdout, empty when the child closed it first.
    std::string FirstLine() {
        char line[64] = {};
        if (!fgets(line, sizeof line, stdout_)) return "";
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    int Stop(int sig) {
        kill(pid_, sig);
        return Wait();
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        // A child ended by a signal gives 128 plus its number, so SIGKILL (9) reads as 137 and a
        // clean stop on SIGTERM as 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    FILE* stdout_ = nullptr;
};

// The timestamp of 1 is far from any real clock, which the time path accepts, so the answer
// depends only on the key and secret.
std::string TimeQuery(const std::string& key, const std::string& secret) {
    Pairs pairs{{"timestamp", "1"}, {"appKey", key}, {"version", "1"}};
    pairs.push_back({"sign", account::Sign(pairs, secret)});
    return "/api/extApi/time?" + account::QueryString(pairs);
}

class ExecutableTest : public ::testing::Test {
protected:
    void SetUp() override { folder = FreshFolder(); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }
    std::filesystem::path folder;
};

TEST_F(ExecutableTest, PrintsAFreePortFirstServesAndStopsOnSigterm) {
    {
        std::ofstream config(Path("service.json"));
        config << R"({"app_key":"11112222333344","app_secret":"fromConfig12","remote_settings":{"update_skip":true}})";
        std::ofstream secret(Path("secret.txt"));
        secret << "fromFile1234\n";
    }
    // The secret file wins over the config's secret; the config's other values stay.
    Child child({"--config", Path("service.json"), "--app-secret-file", Path("secret.txt"), "--port", "0", "--db",
                 Path("accounts.db")});
    // Port 0 lets the system pick a free port. Reading the line also waits until the service has
    // reported it, so no delay is needed before connecting.
    int port = std::stoi(child.FirstLine());
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get(TimeQuery("11112222333344", "fromFile1234").c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    // The same key with the config's secret must fail, which shows that the file replaced it and
    // was not added beside it.
    EXPECT_EQ(client.Get(TimeQuery("11112222333344", "fromConfig12").c_str())->status, 401);
    EXPECT_EQ(json::parse(client.Get("/remote/settings")->body)["update_skip"], true);
    EXPECT_EQ(child.Stop(SIGTERM), 0);
    EXPECT_TRUE(std::filesystem::exists(Path("accounts.db")));
}

TEST_F(ExecutableTest, RefusesToStartWithoutAKeyAndSecretOrWithAnUnknownOption) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "0", "--db", Path("a.db")},
        {"--app-key", "k", "--port", "0", "--db", Path("a.db")},
        {"--app-key", "k", "--app-secret", "s", "--bogus"},
        {"--app-key", "k", "--app-secret", "s", "--port", "70000"},
        {"--app-key", "k", "--app-secret", "s", "--cert", Path("only-cert.pem")},
    };
    for (const auto& args : cases) {
        Child child(args);
        // An empty line means the output closed without a port being printed. This read waits for
        // that, and Wait then collects the exit code 2.
        EXPECT_EQ(child.FirstLine(), "") << args.back();
        EXPECT_EQ(child.Wait(), 2) << args.back();
    }
    // Two of the cases name this database, so a refused start must happen before the file is
    // created.
    EXPECT_FALSE(std::filesystem::exists(Path("a.db")));
}

TEST_F(ExecutableTest, ServesHttpsWithTheGivenCertificate) {
    std::string cert = Path("cert.pem"), key = Path("key.pem");
    std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                          "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no openssl command to make a certificate";
    Child child({"--app-key", "k", "--app-secret", "s", "--port", "0", "--db", Path("tls.db"), "--cert", cert, "--key",
                 key});
    int port = std::stoi(child.FirstLine());
    httplib::SSLClient trusted("127.0.0.1", port);
    // The certificate is self-signed, so it serves as its own authority and verification can stay
    // on.
    trusted.set_ca_cert_path(cert.c_str());
    trusted.enable_server_certificate_verification(true);
    auto res = trusted.Get(TimeQuery("k", "s").c_str());
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    // Plain HTTP on the same port gets no answer.
    httplib::Client plain("127.0.0.1", port);
    // Keeps the test from waiting long if the service leaves the plain request unanswered.
    plain.set_read_timeout(2, 0);
    auto none = plain.Get("/remote/settings");
    EXPECT_TRUE(!none || none->status != 200);
    EXPECT_EQ(child.Stop(SIGTERM), 0);
}

TEST_F(ExecutableTest, WithExitWithParentItStopsWhenItsStarterEnds) {
    // A shell starts the service in the background and ends a moment later.
    std::string command = std::string("sh -c '") + ACCOUNT_SERVICE_EXECUTABLE +
                          " --exit-with-parent --app-key k --app-secret s --port 0 --db " + Path("orphan.db") +
                          " 2>/dev/null & echo pid:$!; sleep 1'";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    int port = 0;
    pid_t pid = 0;
    char line[64];
    // The shell and the service write to the same pipe in no fixed order, so lines are told apart
    // by the pid: prefix until both numbers are known.
    while ((!port || !pid) && fgets(line, sizeof line, out)) {
        std::string text = line;
        if (text.rfind("pid:", 0) == 0) pid = std::stoi(text.substr(4));
        else port = std::stoi(text);
    }
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    EXPECT_TRUE(client.Get("/remote/settings"));
    // pclose waits for the shell, which ends after its one-second sleep, so the service has lost
    // its starter when this returns.
    pclose(out);
    bool stopped = false;
    for (int i = 0; i < 100 && !stopped; ++i) {
        // Signal 0 delivers nothing and only tests whether the process exists. With 100 tries 50
        // ms apart, the service has about five seconds to stop.
        stopped = kill(pid, 0) != 0;
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Cleans up a service that did not stop, so that a failed test leaves nothing running.
    if (!stopped) kill(pid, SIGKILL);
    EXPECT_TRUE(stopped);
}

TEST_F(ExecutableTest, BlocksAnAccountFromTheCommandLine) {
    std::string id;
    {
        // The inner block closes this store before the child process opens the same file.
        account::Store store(Path("accounts.db"));
        id = store.Register("1", 0).id;
    }
    // The temporary Child lasts until the end of the statement, so the command has finished and
    // been collected before the database is opened again.
    EXPECT_EQ(Child({"--db", Path("accounts.db"), "--block", id}).Wait(), 0);
    EXPECT_TRUE(account::Store(Path("accounts.db")).FindUser(id)->blocked);
    EXPECT_EQ(Child({"--db", Path("accounts.db"), "--unblock", id}).Wait(), 0);
    EXPECT_FALSE(account::Store(Path("accounts.db")).FindUser(id)->blocked);
    // An unknown account gives 1, distinct from the 2 that refused start options give.
    EXPECT_EQ(Child({"--db", Path("accounts.db"), "--block", "nobody"}).Wait(), 1);
}

}  // namespace
}  // namespace account_test
