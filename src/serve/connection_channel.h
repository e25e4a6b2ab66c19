// The web host's channel over the server's connection to the page.
#pragma once

#include "host/web/message_channel.h"
#include "serve/web_connection.h"

namespace kq::serve {

class ConnectionChannel : public web::MessageChannel {
 public:
  explicit ConnectionChannel(WebConnection& connection)
      : connection_(connection) {}
  bool Send(std::string_view message) override {
    return connection_.Send(message);
  }
  void Receive(int64_t deadlineMs, std::vector<std::string>& into) override;
  bool Closed() const override { return connection_.Closed(); }
  int64_t NowMs() override { return WebConnection::NowMs(); }

 private:
  WebConnection& connection_;
};

}  // namespace kq::serve
