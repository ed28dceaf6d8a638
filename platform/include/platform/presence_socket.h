#pragma once
// The local socket of the Discord desktop client: on Linux it listens on Unix-domain stream
// sockets "discord-ipc-0" … "discord-ipc-9" in the user's runtime folder.

#include <filesystem>

namespace platform {

// The folder searched for the sockets: $XDG_RUNTIME_DIR, else the first of TMPDIR, TMP,
// TEMP that is set, else /tmp.
std::filesystem::path presence_socket_dir();

// A connected socket (close-on-exec) to the first discord-ipc-N that is a socket owned by
// this user, whose listening peer runs as this user too; -1 when none.
int connect_presence_socket();

}  // namespace platform
