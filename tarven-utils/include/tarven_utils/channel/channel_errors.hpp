#pragma once

// Why a channel operation failed. Every failure hands the unsent value back, so a
// failed send loses nothing the caller did not choose to drop.

#include <string_view>

namespace tarven_utils::channel {

/// Every receiver is gone.
template <class T>
struct SendError {
  T value;
};

enum class SendTimeoutKind { Timeout, Disconnected };

enum class TrySendKind { Full, Disconnected };

/// The channel was full, or every receiver is gone.
template <class T>
struct TrySendError {
  TrySendKind kind;
  T value;
};

/// The deadline passed while the channel stayed full, or every receiver is gone.
template <class T>
struct SendTimeoutError {
  SendTimeoutKind kind;
  T value;
};

/// The channel is empty and every sender is gone.
struct RecvError {
  bool operator==(const RecvError&) const = default;
};

enum class TryRecvError { Empty, Disconnected };

enum class RecvTimeoutError { Timeout, Disconnected };

inline constexpr std::string_view kSendDisconnected = "sending on a closed channel";
inline constexpr std::string_view kSendFull = "sending on a full channel";
inline constexpr std::string_view kRecvEmpty = "receiving on an empty channel";
inline constexpr std::string_view kRecvDisconnected = "receiving on a closed channel";
inline constexpr std::string_view kRecvTimeout = "timed out waiting on channel";
inline constexpr std::string_view kRecvTimeoutDisconnected = "channel is empty and sending half is closed";

template <class T>
std::string_view message(const SendError<T>&) {
  return kSendDisconnected;
}

template <class T>
std::string_view message(const SendTimeoutError<T>& error) {
  return error.kind == SendTimeoutKind::Timeout ? kRecvTimeout : kSendDisconnected;
}

template <class T>
std::string_view message(const TrySendError<T>& error) {
  return error.kind == TrySendKind::Full ? kSendFull : kSendDisconnected;
}

inline std::string_view message(RecvError) { return kRecvDisconnected; }

inline std::string_view message(TryRecvError error) {
  return error == TryRecvError::Empty ? kRecvEmpty : kRecvDisconnected;
}

inline std::string_view message(RecvTimeoutError error) {
  return error == RecvTimeoutError::Timeout ? kRecvTimeout : kRecvTimeoutDisconnected;
}

}  // namespace tarven_utils::channel
