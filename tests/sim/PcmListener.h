#pragma once

#include <utility> // before Boost.Asio, whose awaitable.hpp needs std::exchange

#include <boost/asio.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sim_testing {

// A real TCP listener on 127.0.0.1 that takes every connection made to it and keeps what arrives on
// each, in connection order: the receiving end of the simulator's audio.
class PcmListener {
public:
    PcmListener()
        : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
          port_(acceptor_.local_endpoint().port()) {
        accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~PcmListener() {
        io_.stop();
        thread_.join();
    }
    PcmListener(const PcmListener&) = delete;
    PcmListener& operator=(const PcmListener&) = delete;

    [[nodiscard]] uint16_t port() const { return port_; }

    [[nodiscard]] std::size_t connectionCount() const {
        const std::scoped_lock guard(lock_);
        return connections_.size();
    }
    [[nodiscard]] std::vector<uint8_t> received(std::size_t connection) const {
        const std::scoped_lock guard(lock_);
        return connection < connections_.size() ? connections_[connection]->bytes : std::vector<uint8_t>();
    }
    [[nodiscard]] bool closedByPeer(std::size_t connection) const {
        const std::scoped_lock guard(lock_);
        return connection < connections_.size() && connections_[connection]->closed;
    }
    // Everything received on all connections, in connection order.
    [[nodiscard]] std::vector<uint8_t> allReceived() const {
        const std::scoped_lock guard(lock_);
        std::vector<uint8_t> all;
        for (const auto& connection : connections_)
            all.insert(all.end(), connection->bytes.begin(), connection->bytes.end());
        return all;
    }
    [[nodiscard]] std::size_t totalBytes() const { return allReceived().size(); }

    // Closes one connection from this side, as a receiver replaced by a newer connection does.
    void close(std::size_t connection) {
        std::shared_ptr<Connection> target;
        {
            const std::scoped_lock guard(lock_);
            target = connections_.at(connection);
        }
        boost::asio::post(io_, [target] {
            boost::system::error_code ignored;
            target->socket.close(ignored);
        });
    }

private:
    struct Connection {
        explicit Connection(boost::asio::ip::tcp::socket s) : socket(std::move(s)) {}
        boost::asio::ip::tcp::socket socket;
        std::array<uint8_t, 4096> buffer{};
        std::vector<uint8_t> bytes;
        bool closed = false;
    };

    void accept() {
        acceptor_.async_accept([this](boost::system::error_code error, boost::asio::ip::tcp::socket socket) {
            if (error)
                return;
            auto connection = std::make_shared<Connection>(std::move(socket));
            {
                const std::scoped_lock guard(lock_);
                connections_.push_back(connection);
            }
            read(connection);
            accept();
        });
    }

    void read(const std::shared_ptr<Connection>& connection) {
        connection->socket.async_read_some(
            boost::asio::buffer(connection->buffer),
            [this, connection](boost::system::error_code error, std::size_t size) {
                const std::scoped_lock guard(lock_);
                if (error) {
                    connection->closed = true;
                    return;
                }
                connection->bytes.insert(connection->bytes.end(), connection->buffer.begin(),
                                         connection->buffer.begin() + static_cast<std::ptrdiff_t>(size));
                read(connection);
            });
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    const uint16_t port_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::thread thread_;
};

} // namespace sim_testing
