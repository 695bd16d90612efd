// vantrel-notestore --user NAME [--port N] [--notes FILE]
// Serves one account of a local note service on loopback over HTTP. The account's password is
// the first line of standard input. With --notes, the account starts with the notes of that
// file, each checked as a created note. The first line printed is "userstore URL".
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "NoteStoreServer.h"
#include "NotesFile.h"

namespace {

int usage()
{
    std::cerr << "usage: vantrel-notestore --user NAME [--port N] [--notes FILE]\n"
                 "  The password is read from the first line of standard input.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string user;
    std::string notesFile;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--user" && i + 1 < argc) {
            user = argv[++i];
        } else if (arg == "--notes" && i + 1 < argc) {
            notesFile = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            try {
                port = std::stoi(argv[++i]);
            } catch (...) {
                return usage();
            }
            if (port < 0 || port > 65535)
                return usage();
        } else {
            return usage();
        }
    }
    if (user.empty())
        return usage();

    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "vantrel-notestore: no password on standard input\n";
        return 2;
    }
    if (!password.empty() && password.back() == '\r')
        password.pop_back();

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    notestore::NoteStoreServer::Options options;
    options.userStorePort = port;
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
