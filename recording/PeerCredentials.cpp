#include "recording/PeerCredentials.h"

#include <boost/asio/generic/raw_protocol.hpp>

#include <array>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <unistd.h>

namespace recording {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

struct diag_request {
    nlmsghdr header;
    inet_diag_req_v2 request;
};

// The peer's socket has the peer's address as its source and ours as its destination.
[[nodiscard]] diag_request requestFor(const tcp::endpoint& peer, const tcp::endpoint& own) {
    diag_request message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = htons(peer.port());
    message.request.id.idiag_dport = htons(own.port());
    message.request.id.idiag_src[0] = htonl(peer.address().to_v4().to_uint());
    message.request.id.idiag_dst[0] = htonl(own.address().to_v4().to_uint());
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return message;
}

[[nodiscard]] std::optional<uid_t> ownerInReply(const void* reply, size_t length) {
    const auto* header = static_cast<const nlmsghdr*>(reply);
    auto remaining = static_cast<int>(length);
    if (!NLMSG_OK(header, remaining) || header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
        header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return std::nullopt; // an error message: no such socket
    return static_cast<const inet_diag_msg*>(NLMSG_DATA(header))->idiag_uid;
}

[[nodiscard]] std::optional<uid_t> ownerOf(const tcp::endpoint& peer, const tcp::endpoint& own,
                                           const asio::any_io_executor& executor) {
    if (!peer.address().is_v4() || !own.address().is_v4())
        return std::nullopt;
    boost::system::error_code error;
    const asio::generic::raw_protocol diagnostics(AF_NETLINK, NETLINK_SOCK_DIAG);
    asio::generic::raw_protocol::socket socket(executor);
    socket.open(diagnostics, error);
    if (error)
        return std::nullopt;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const diag_request message = requestFor(peer, own);
    socket.send_to(asio::buffer(&message, sizeof message),
                   asio::generic::raw_protocol::endpoint(&kernel, sizeof kernel, NETLINK_SOCK_DIAG), 0,
                   error);
    if (error)
        return std::nullopt;
    alignas(nlmsghdr) std::array<char, 8192> reply{};
    const size_t length = socket.receive(asio::buffer(reply), 0, error);
    if (error)
        return std::nullopt;
    return ownerInReply(reply.data(), length);
}

} // namespace

PeerCredentials PeerCredentials::of(tcp::socket& connection) {
    boost::system::error_code error;
    const tcp::endpoint peer = connection.remote_endpoint(error);
    if (error)
        return PeerCredentials(std::nullopt);
    const tcp::endpoint own = connection.local_endpoint(error);
    if (error)
        return PeerCredentials(std::nullopt);
    return PeerCredentials(ownerOf(peer, own, connection.get_executor()));
}

bool PeerCredentials::isOwnUser() const {
    return uid_ == ::geteuid();
}

} // namespace recording
