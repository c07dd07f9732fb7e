/*
 * Implements page channels: reading the "__CHANNEL__:<id>" argument, each channel's shared state,
 * sending messages inline or by reference, and the group that hands stored messages back. The
 * opener captures the document id, the outlet and the store; each call builds a Channel around a
 * fresh State. `send` numbers each message from an atomic counter, then either delivers it
 * directly through the outlet or puts it in the ChannelStore and delivers only its fetch id. The
 * page later calls the channel-fetch command, which ChannelFetchGroup answers by taking the entry
 * for the caller's document, so each stored message is handed out at most once.
 */
#include "bridge/channels.hpp"

#include <atomic>
#include <limits>
#include <string>

#include "bridge/bridge_request.hpp"
#include "bridge/protocol.hpp"

namespace orvane::bridge {

namespace {

// Messages longer than this as JSON text go by reference, so that one evaluated script never
// carries megabytes of data.
constexpr std::size_t inline_limit = 64 * 1024;

}  // namespace

// Shared by all copies of one Channel, so their indices come from one counter; the atomic lets
// sends on different threads each get a distinct index.
struct Channel::State {
  std::uint64_t page_id;
  std::uint32_t channel_id;
  std::shared_ptr<PageOutlet> outlet;
  std::shared_ptr<ChannelStore> store;
  std::atomic<std::uint64_t> next_index{0};
};

// Example: "__CHANNEL__:42" gives 42; "42" fails as a string; "__CHANNEL__:", "__CHANNEL__:-1" and
// "__CHANNEL__:4294967296" fail as IDs.
Result<std::uint32_t> parse_channel_argument(const Json& argument) {
  constexpr std::string_view prefix = "__CHANNEL__:";
  if (!argument.is_string()) return make_error(std::string(invalid_channel_string_text));
  const auto& text = argument.get_ref<const std::string&>();
  if (std::string_view(text).substr(0, prefix.size()) != prefix)
    return make_error(std::string(invalid_channel_string_text));
  const std::string_view digits = std::string_view(text).substr(prefix.size());
  // Ten digits cover every 32-bit value and cannot overflow the 64-bit accumulator, so the range
  // check below sees the true number.
  if (digits.empty() || digits.size() > 10) return make_error(std::string(invalid_channel_id_text));
  std::uint64_t id = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return make_error(std::string(invalid_channel_id_text));
    id = id * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (id > std::numeric_limits<std::uint32_t>::max()) return make_error(std::string(invalid_channel_id_text));
  return static_cast<std::uint32_t>(id);
}

Channel::Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::uint32_t Channel::id() const { return state_->channel_id; }

// The index is taken before the size check, so inline and by-reference messages share one sequence
// and the page can put them back in call order.
void Channel::send(Json message) const {
  const std::uint64_t index = state_->next_index.fetch_add(1);
  // The size is measured on the serialized text; a message of exactly 64 KiB still goes inline.
  if (to_json_text(message).size() <= inline_limit) {
    state_->outlet->deliver_channel_item(state_->page_id, state_->channel_id,
                                         Json{{"index", index}, {"message", std::move(message)}});
    return;
  }
  // Stored as the JSON alternative and tagged with the document, so only that document can fetch
  // it.
  const std::uint64_t fetch_id =
      state_->store->put(state_->page_id, Payload(std::in_place_index<0>, std::move(message)));
  state_->outlet->deliver_channel_reference(state_->page_id, state_->channel_id, index, fetch_id);
}

void Channel::send_bytes(std::vector<std::uint8_t> message) const {
  // Bytes always go by reference: the page then receives them as an ArrayBuffer, as on the
  // primary channel.
  const std::uint64_t index = state_->next_index.fetch_add(1);
  const std::uint64_t fetch_id =
      state_->store->put(state_->page_id, Payload(std::in_place_index<1>, std::move(message)));
  state_->outlet->deliver_channel_reference(state_->page_id, state_->channel_id, index, fetch_id);
}

// The counter is read, not advanced: after three sends (indices 0, 1, 2) the end marker carries 3,
// the number of messages to wait for.
void Channel::end() const {
  state_->outlet->deliver_channel_item(state_->page_id, state_->channel_id,
                                       Json{{"index", state_->next_index.load()}, {"end", true}});
}

// Fetch ids start at 1 and only increase, so an id is never reused within the store's life.
std::uint64_t ChannelStore::put(std::uint64_t page_id, Payload message) {
  std::lock_guard guard(lock_);
  const std::uint64_t id = next_id_++;
  entries_.emplace(id, Entry{page_id, std::move(message)});
  return id;
}

// A fetch id from another document leaves the entry in place and reports nothing, exactly like an
// unknown id.
std::optional<Payload> ChannelStore::take(std::uint64_t page_id, std::uint64_t fetch_id) {
  std::lock_guard guard(lock_);
  const auto found = entries_.find(fetch_id);
  if (found == entries_.end() || found->second.page_id != page_id) return std::nullopt;
  Payload message = std::move(found->second.message);
  entries_.erase(found);
  return message;
}

// Drops every message still waiting for that document.
void ChannelStore::forget_page(std::uint64_t page_id) {
  std::lock_guard guard(lock_);
  std::erase_if(entries_, [&](const auto& entry) { return entry.second.page_id == page_id; });
}

// Outlet and store are shared pointers held by the returned function, so they live as long as any
// opener does.
ChannelOpener make_channel_opener(std::uint64_t page_id, std::shared_ptr<PageOutlet> outlet,
                                  std::shared_ptr<ChannelStore> store) {
  return [page_id, outlet = std::move(outlet),
          store = std::move(store)](const Json& argument) -> Result<Channel> {
    auto id = parse_channel_argument(argument);
    if (!id) return id.error();
    auto state = std::make_shared<Channel::State>();
    state->page_id = page_id;
    state->channel_id = id.value();
    state->outlet = outlet;
    state->store = store;
    return Channel(std::move(state));
  };
}

ChannelFetchGroup::ChannelFetchGroup(std::shared_ptr<ChannelStore> store) : store_(std::move(store)) {}

std::string_view ChannelFetchGroup::name() const { return protocol::channel_group; }

// Any other word returns false, so the bridge reports the command as not found. At most 19 digits
// are accepted so the id cannot overflow 64 bits. A missing, empty, overlong or non-numeric header
// gets the same rejection as an unknown id.
bool ChannelFetchGroup::handle(const Command& command, Answer answer) {
  if (command.word != protocol::channel_fetch_word) return false;
  const auto header = command.headers.find(std::string(protocol::channel_id_header));
  std::uint64_t fetch_id = 0;
  bool valid = header != command.headers.end() && !header->second.empty() && header->second.size() <= 19;
  if (valid) {
    for (char c : header->second) {
      if (c < '0' || c > '9')
        valid = false;
      else
        fetch_id = fetch_id * 10 + static_cast<std::uint64_t>(c - '0');
    }
  }
  auto message = valid ? store_->take(command.caller.page_id, fetch_id) : std::nullopt;
  if (!message) {
    answer.reject("channel message not found");
    return true;
  }
  // Bytes are resolved as bytes and JSON as JSON, so the page gets the message in the form it was
  // sent.
  if (auto* bytes = std::get_if<Bytes>(&*message))
    answer.resolve_bytes(std::move(*bytes));
  else
    answer.resolve(std::move(std::get<Json>(*message)));
  return true;
}

}  // namespace orvane::bridge
