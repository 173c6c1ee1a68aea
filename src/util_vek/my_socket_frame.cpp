/*
 * Encodes and decodes length-prefixed frames. encode builds header and payload in one buffer. feed
 * accumulates chunks and cuts out every complete frame. Consumed bytes are not erased frame by
 * frame: start_ marks them and they are dropped in batches.
 */
#include "util_vek/my_socket_frame.h"

#include <QtEndian>

QByteArray MySocketFrame_c::encode(QByteArrayView payload) {
  QByteArray out(4 + payload.size(), Qt::Uninitialized);
  // A payload "abc" gives the bytes 00 00 00 03 followed by the three payload bytes.
  qToBigEndian<quint32>(static_cast<quint32>(payload.size()), out.data());
  if (!payload.isEmpty()) memcpy(out.data() + 4, payload.data(), payload.size());
  return out;
}

void MySocketFrame_c::clear() {
  buf_.clear();
  start_ = 0;
}

MySocketFrame_c::FeedResult MySocketFrame_c::feed(QByteArrayView chunk,
                                                  const std::function<bool(QByteArrayView)>& onFrame) {
  buf_.append(chunk.data(), chunk.size());
  FeedResult result = FeedResult::Ok;
  while (buffered() >= 4) {
    const quint32 n = qFromBigEndian<quint32>(buf_.constData() + start_);
    // Checked from the header alone, before waiting for the payload, so an oversized announcement
    // never gets buffered.
    if (n > kMaxFrameBytes) {
      clear();
      return FeedResult::TooLarge;
    }
    if (buffered() < 4 + static_cast<qsizetype>(n)) break;
    const QByteArrayView payload(buf_.constData() + start_ + 4, n);
    // The frame is consumed before the callback runs: a callback that feeds or
    // clears again must not see it twice.
    start_ += 4 + n;
    if (!onFrame(payload)) {
      result = FeedResult::Stopped;
      break;
    }
  }
  // Compacts only when everything is consumed or more than 64 KiB is dead at the front, so a run
  // of small frames does not shift the buffer each time.
  if (start_ > 0 && (start_ >= buf_.size() || start_ > 64 * 1024)) {
    buf_.remove(0, start_);
    start_ = 0;
  }
  return result;
}
