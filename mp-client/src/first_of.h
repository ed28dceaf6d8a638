#pragma once
// Awaits whichever of two waits ends first, the other being cancelled. The two run on a
// strand of their own: Asio's parallel groups cancel the loser from the winner's thread,
// which on a multi-threaded executor would race with the loser's own completion.

#include <utility>
#include <variant>

#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/strand.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace tarvo_mp_client::detail {

// Index 0: `a` ended first, with its value; index 1: `b` did.
template <class A>
asio::awaitable<std::variant<A, std::monostate>> first_of(asio::awaitable<A> a, asio::awaitable<void> b) {
  using namespace asio::experimental::awaitable_operators;
  const auto strand = asio::make_strand(co_await asio::this_coro::executor);
  auto both = std::move(a) || std::move(b);
  co_return co_await asio::co_spawn(strand, std::move(both), asio::use_awaitable);
}

}  // namespace tarvo_mp_client::detail
