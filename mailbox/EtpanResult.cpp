#include "mailbox/EtpanResult.h"

#include <libetpan/libetpan.h>

namespace mailbox {

bool etpanSucceeded(int result) {
    return result == MAILIMAP_NO_ERROR || result == MAILIMAP_NO_ERROR_AUTHENTICATED ||
           result == MAILIMAP_NO_ERROR_NON_AUTHENTICATED;
}

bool etpanBreaksSession(int result) {
    return result == MAILIMAP_ERROR_STREAM || result == MAILIMAP_ERROR_PARSE ||
           result == MAILIMAP_ERROR_FATAL;
}

std::string explainEtpanResult(int result) {
    switch (result) {
    case MAILIMAP_ERROR_STREAM:
        return "The connection to the server was lost";
    case MAILIMAP_ERROR_PARSE:
        return "The server's response could not be understood";
    case MAILIMAP_ERROR_FATAL:
        return "The server ended the session";
    case MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION:
        return "The server refused the connection";
    case MAILIMAP_ERROR_PROTOCOL:
        return "The server called the command invalid";
    case MAILIMAP_ERROR_BAD_STATE:
        return "The command does not fit the state of the session";
    case MAILIMAP_ERROR_MEMORY:
        return "Out of memory";
    default:
        return "";
    }
}

} // namespace mailbox
