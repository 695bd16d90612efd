// vantrel-notestore --user NAME [--port N] [--notes FILE] [--max-connections N]
//                   [--idle-timeout-ms N] [--read-timeout-ms N]
// Serves one account of a local note service on loopback over HTTP. The account's password is
// the first line of standard input. With --notes, the account starts with the notes of that
// file, each checked as a created note. The first line printed is "userstore URL".
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "NoteStoreServer.h"
#include "cli/args.h"
#include "NotesFile.h"

namespace {

const char kUsage[] = "usage: vantrel-notestore --user NAME [--port N] [--notes FILE] [--max-connections N]\n"
                      "                         [--idle-timeout-ms N] [--read-timeout-ms N]\n"
                      "  The password is read from the first line of standard input.\n"
                      "  --port N              user-store port on 127.0.0.1 (0..65535; 0 picks a free one)\n"
                      "  --notes FILE          notes the account starts with\n"
                      "  --max-connections N   connections served at once (1..4096)\n"
                      "  --idle-timeout-ms N   time a connection may wait for its request\n"
                      "  --read-timeout-ms N   time a request may take to arrive\n"
                      "  --help                this text\n";

// A whole decimal number from `min` to `max`, nothing else (no sign, space or suffix).
bool parseNumber(const std::string& text, int min, int max, int* value)
{
    int parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || parsed < min || parsed > max)
        return false;
    *value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string user;
    std::string notesFile;
    int port = 0;
    notestore::ServerLimits limits;
    struct Number {
        int* value;
        int min;
        int max;
    };
    const std::map<std::string, Number> numbers = {
        {"--port", {&port, 0, 65535}},
        {"--max-connections", {&limits.maxConnections, 1, 4096}},
        {"--idle-timeout-ms", {&limits.idleTimeoutMs, 1, 3600000}},
        {"--read-timeout-ms", {&limits.readTimeoutMs, 1, 3600000}},
    };
    vantrel::cli::Args args("vantrel-notestore", kUsage, argc, argv);
    while (args.next()) {
        std::string text;
        if (args.value("--user", &user) || args.value("--notes", &notesFile)) {
            if (args.stopped()) return args.status();
            continue;
        }
        const auto limit = numbers.find(args.current());
        if (args.operand() || limit == numbers.end()) return args.refuse();
        if (!args.value(limit->first.c_str(), &text)) return args.refuse();
        if (args.stopped()) return args.status();
        const Number& n = limit->second;
        if (!parseNumber(text, n.min, n.max, n.value))
            return args.fail(limit->first + " takes a whole number from " + std::to_string(n.min) + " to " +
                             std::to_string(n.max) + ", not \"" + text + "\"");
    }
    if (args.stopped()) return args.status();
    if (user.empty()) return args.fail("--user NAME is needed");

    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "vantrel-notestore: no password on standard input\n";
        return 2;
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    notestore::NoteStoreServer::Options options;
    options.userStorePort = port;
    options.limits = limits;
    notestore::NoteStoreServer server(options);
    server.addAccount(user, password);
    std::fill(password.begin(), password.end(), '\0');
    if (!notesFile.empty()) {
        std::vector<edam::Note> notes;
        std::string error;
        if (!notestore::readNotesFile(notesFile, &notes, &error)) {
            std::cerr << "vantrel-notestore: " << error << "\n";
            return 1;
        }
        for (const edam::Note& note : notes) {
            try {
                server.addNote(user, note);
            } catch (const edam::EDAMUserException& e) {
                std::cerr << "vantrel-notestore: a note of " << notesFile << " was refused (error " << int(e.errorCode)
                          << ", " << e.parameter << ")\n";
                return 1;
            } catch (const std::exception& e) {
                std::cerr << "vantrel-notestore: a note of " << notesFile << " was refused: " << e.what() << "\n";
                return 1;
            }
        }
    }
    try {
        server.start();
    } catch (const std::exception& e) {
        std::cerr << "vantrel-notestore: " << e.what() << "\n";
        return 1;
    }
    std::cout << "userstore " << server.userStoreUrl() << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
