#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>

namespace recording {

class Mixer;

// The receiving end of one audio port: accepts Skype's connection on the loopback interface and reads
// straight into the mixer's buffer of its channel (0 microphone, 1 output). A newer connection of our own
// user replaces an older one; other users' connections are closed at once; a closed connection leaves the
// port listening for the next.
class Stream {
public:
    static constexpr size_t readSize = 1600;
    // When audio backs up, one read takes several pieces at once, sparing system calls; the mixer still
    // gets them one piece of up to readSize bytes at a time.
    static constexpr size_t piecesPerRead = 32;

    Stream(int32_t channel, boost::asio::io_context& io, std::shared_ptr<Mixer> mixer);
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    [[nodiscard]] uint16_t port() const;

private:
    [[nodiscard]] const char* channelWord() const { return channel_ == 0 ? "mic" : "output"; }
    void acceptNext();
    void handleAccept(const boost::system::error_code& error);
    void replaceConnection(std::shared_ptr<boost::asio::ip::tcp::socket> accepted);
    void refuse(boost::asio::ip::tcp::socket& accepted);
    void readNext();
    void handleRead(const boost::system::error_code& error, size_t count);

    int32_t channel_;
    std::shared_ptr<Mixer> mixer_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::socket pending_;
    std::shared_ptr<boost::asio::ip::tcp::socket> connection_;
};

} // namespace recording
