// Runs a command's work on the main thread (where GTK and WebKit may be touched) and answers
// from there; a failure or an exception becomes the rejection text.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "app/result.hpp"
#include "app/tasks.hpp"
#include "bridge/command_group.hpp"

namespace orvane::shell::groups {

template <typename Work>
void answer_on_main(bridge::Answer answer, Work work) {
  post_to_main([answer = std::move(answer), work = std::move(work)]() mutable {
    try {
      Result<bridge::Json> result = work();
      if (result) {
        answer.resolve(std::move(result).value());
      } else {
        answer.reject(result.error().message);
      }
    } catch (const std::exception& failure) {
      answer.reject(std::string("the command failed: ") + failure.what());
    }
  });
}

}  // namespace orvane::shell::groups
