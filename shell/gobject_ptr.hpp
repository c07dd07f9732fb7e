// Ownership of GObject references and GLib allocations, with the transfer explicit at each call
// site: `adopt` takes a reference we were given ("transfer full"), `ref` adds one to a borrowed
// pointer ("transfer none"), `ref_sink` sinks a floating reference.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace orvane::shell {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  static GObjectPtr ref(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }
  static GObjectPtr ref_sink(T* object) {
    if (object) g_object_ref_sink(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GVariantDeleter {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantDeleter>;

// Connects a C++ callable to a GObject signal. The callable lives on the heap until the
// connection is destroyed (object finalised or handler disconnected), so it cannot dangle.
// `Signature` is the C signature after the instance, e.g. connect<gboolean(GdkEvent*)>(...).
template <typename Signature>
struct SignalTrampoline;

template <typename Return, typename... Args>
struct SignalTrampoline<Return(Args...)> {
  template <typename Callable>
  static gulong connect(gpointer instance, const char* signal, Callable callable) {
    using Stored = std::decay_t<Callable>;
    auto* stored = new Stored(std::move(callable));
    return g_signal_connect_data(
        instance, signal, G_CALLBACK(+[](gpointer, Args... args, gpointer data) -> Return {
          return (*static_cast<Stored*>(data))(args...);
        }),
        stored, +[](gpointer data, GClosure*) { delete static_cast<Stored*>(data); }, GConnectFlags{});
  }
};

template <typename Signature, typename Callable>
gulong connect_signal(gpointer instance, const char* signal, Callable callable) {
  return SignalTrampoline<Signature>::connect(instance, signal, std::move(callable));
}

}  // namespace orvane::shell
