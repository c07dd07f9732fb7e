// One answer per call: the first resolve/reject wins, from whichever thread it comes, and is
// delivered on the main thread.
#include <memory>
#include <mutex>
#include <utility>

#include "app/tasks.hpp"
#include "bridge/command_group.hpp"

namespace orvane::bridge {

struct Answer::State {
  std::mutex lock;
  bool answered = false;
  Deliver deliver;

  // The delivery function holds the channel's end (a WebKit request or reply), which must be
  // let go of on the main thread even when nobody answered.
  ~State() {
    if (!deliver) return;
    auto orphan = std::make_shared<Deliver>(std::move(deliver));
    post_to_main([orphan]() mutable { orphan.reset(); });
  }
};

namespace {

// A template so that the private state type is deduced, never named, out here.
template <typename State>
void settle(const std::shared_ptr<State>& state, Reply reply) {
  Answer::Deliver deliver;
  {
    std::lock_guard guard(state->lock);
    if (state->answered) return;
    state->answered = true;
    deliver = std::exchange(state->deliver, nullptr);
  }
  if (!deliver) return;
  auto shared = std::make_shared<Answer::Deliver>(std::move(deliver));
  auto body = std::make_shared<Reply>(std::move(reply));
  post_to_main([shared, body]() mutable {
    (*shared)(std::move(*body));
    shared.reset();
  });
}

}  // namespace

Answer::Answer(Deliver deliver) : state_(std::make_shared<State>()) { state_->deliver = std::move(deliver); }

void Answer::resolve(Json value) const {
  settle(state_, Reply{true, decltype(Reply::body)(std::in_place_index<0>, std::move(value))});
}

void Answer::resolve_bytes(Bytes value) const {
  settle(state_, Reply{true, decltype(Reply::body)(std::in_place_index<1>, std::move(value))});
}

void Answer::reject(Json error) const {
  settle(state_, Reply{false, decltype(Reply::body)(std::in_place_index<0>, std::move(error))});
}

void Answer::finish(Result<Json> result) const {
  if (result) {
    resolve(std::move(result).value());
  } else {
    reject(result.error().message);
  }
}

bool Answer::answered() const {
  std::lock_guard guard(state_->lock);
  return state_->answered;
}

}  // namespace orvane::bridge
