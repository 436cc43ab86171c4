#include "recording/Stream.h"

#include "recording/Mixer.h"
#include "recording/PeerCredentials.h"
#include "runtime/log.h"

#include <boost/asio/socket_base.hpp>
#include <boost/system/system_error.hpp>

namespace recording {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

void checked(const boost::system::error_code& error, const char* step) {
    if (error)
        throw boost::system::system_error(error, step);
}

} // namespace

Stream::Stream(int32_t channel, asio::io_context& io, std::shared_ptr<Mixer> mixer)
    : channel_(channel), mixer_(std::move(mixer)), acceptor_(io), pending_(io) {
    boost::system::error_code error;
    acceptor_.open(tcp::v4(), error);
    checked(error, "open");
    acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    checked(error, "set_option");
    // Loopback only: nobody on the network may connect and replace a call's audio.
    acceptor_.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), error);
    checked(error, "bind");
    acceptor_.listen(asio::socket_base::max_listen_connections, error);
    checked(error, "listen");
    acceptNext();
}

uint16_t Stream::port() const {
    boost::system::error_code error;
    const tcp::endpoint local = acceptor_.local_endpoint(error);
    checked(error, "local_endpoint");
    return local.port();
}

void Stream::acceptNext() {
    acceptor_.async_accept(pending_, [this](const boost::system::error_code& error) { handleAccept(error); });
}

void Stream::handleAccept(const boost::system::error_code& error) {
    runtime::logInfo("Stream_%s::handle_accept()", channelWord());
    if (error)
        return;
    auto accepted = std::make_shared<tcp::socket>(std::move(pending_));
    pending_ = tcp::socket(acceptor_.get_executor());
    // Any local user may connect to a loopback port; only our own user's Skype may feed the recording.
    if (PeerCredentials::of(*accepted).isOwnUser())
        replaceConnection(std::move(accepted));
    else
        refuse(*accepted);
    acceptNext();
}

void Stream::replaceConnection(std::shared_ptr<tcp::socket> accepted) {
    if (connection_) {
        runtime::logError("Stream_%s::handle_accept()", channelWord());
        boost::system::error_code ignored;
        connection_->close(ignored);
    }
    connection_ = std::move(accepted);
    mixer_->startOfConnection(channel_);
    readNext();
}

void Stream::refuse(tcp::socket& accepted) {
    runtime::logWarning("Stream_%s::handle_accept() refused a connection of another user", channelWord());
    boost::system::error_code ignored;
    accepted.close(ignored);
}

void Stream::readNext() {
    // The handler holds its connection, so a replaced connection's last completion still finds its socket.
    auto connection = connection_;
    const std::span<uint8_t> room = mixer_->receiveBuffer(channel_, piecesPerRead * readSize);
    connection->async_read_some(asio::buffer(room.data(), room.size()),
                                [this, connection](const boost::system::error_code& error, size_t count) {
                                    if (connection == connection_)
                                        handleRead(error, count);
                                });
}

void Stream::handleRead(const boost::system::error_code& error, size_t count) {
    if (error) {
        runtime::logWarning("Stream_%s::handle_read() socket close", channelWord());
        boost::system::error_code ignored;
        connection_->close(ignored);
        connection_.reset();
        return;
    }
    mixer_->received(channel_, count, readSize);
    readNext();
}

} // namespace recording
