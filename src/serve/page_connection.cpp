#include "serve/page_connection.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket.hpp>

#include "serve/web_connection.h"

namespace kq::serve {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

PageConnection::PageConnection(asio::ip::tcp::socket socket,
                               const RequestRules& rules, bool fromTrustedProxy,
                               StartSession start)
    : stream_(std::move(socket)),
      rules_(rules),
      fromTrustedProxy_(fromTrustedProxy),
      start_(std::move(start)),
      deadline_(std::chrono::steady_clock::now() + kDeadline) {}

void PageConnection::Run() { ReadRequest(); }

void PageConnection::Drop() {
  boost::system::error_code ignored;
  stream_.socket().close(ignored);
}

void PageConnection::ReadRequest() {
  parser_.emplace();
  parser_->header_limit(kMaxHeaderBytes);
  stream_.expires_at(deadline_);
  http::async_read_header(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code ec, size_t) {
        // Too slow, too long or not HTTP: nothing is answered.
        if (ec) return self->Drop();
        Request req = self->parser_->release();
        Judgement judgement =
            JudgeRequest(req, self->rules_, self->fromTrustedProxy_);
        if (!judgement.session) return self->Answer(std::move(judgement));
        // A client waits for the handshake's answer before it sends a
        // frame; one that did not is not a browser.
        if (self->buffer_.size() > 0)
          return self->Answer(
              {.answer = MakeResponse(req, http::status::bad_request,
                                      "text/plain", "Too soon.\n"),
               .close = true});
        self->stream_.expires_never();
        if (self->start_(self->stream_.socket(), judgement.upgrade)) return;
        self->SayFull(std::move(req));
      });
}

void PageConnection::Answer(Judgement judgement) {
  judgement_ = std::move(judgement);
  if (judgement_.close) judgement_.answer.keep_alive(false);
  stream_.expires_at(deadline_);
  http::async_write(stream_, judgement_.answer,
                    [self = shared_from_this()](beast::error_code ec, size_t) {
                      if (ec) return self->Drop();
                      if (self->judgement_.close) return self->Linger();
                      self->ReadRequest();
                    });
}

// Whatever the client still sends is read and dropped until it closes or
// the linger is over: a socket closed with data unread is reset, and the
// reset can cost the client the answer that says why.
void PageConnection::Linger() {
  boost::system::error_code ignored;
  stream_.socket().shutdown(asio::socket_base::shutdown_send, ignored);
  stream_.expires_after(kLinger);
  struct Drain {
    std::shared_ptr<PageConnection> self;
    void operator()(beast::error_code ec = {}, size_t = 0) {
      if (ec) return self->Drop();
      PageConnection& c = *self;
      c.stream_.async_read_some(asio::buffer(c.sink_), std::move(*this));
    }
  };
  Drain{shared_from_this()}();
}

// The page is told in its own words: the WebSocket opened only to be
// closed with "try again later".
void PageConnection::SayFull(Request req) {
  auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(
      std::move(stream_));
  ws->set_option(websocket::stream_base::timeout{
      std::chrono::seconds(kLinger), websocket::stream_base::none(), false});
  ws->set_option(
      websocket::stream_base::decorator([](websocket::response_type& res) {
        res.set(http::field::server, "Keyquill");
        SetSafetyHeaders(res);
      }));
  auto held = std::make_shared<Request>(std::move(req));
  ws->async_accept(*held, [ws, held](beast::error_code ec) {
    if (ec) return;
    ws->async_close(static_cast<websocket::close_code>(
                        WebConnection::kServerFullCode),
                    [ws](beast::error_code) {});
  });
}

}  // namespace kq::serve
