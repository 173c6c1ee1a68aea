#pragma once
// Length-prefixed frames over a byte stream: a 4-byte big-endian length, then
// that many payload bytes. Frames above a cap are refused so a broken or
// hostile peer cannot make us buffer without limit.

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

class MySocketFrame_c {
public:
  static constexpr qint64 kMaxFrameBytes = 16 * 1024 * 1024;

  // Header plus payload, ready for one write.
  static QByteArray encode(QByteArrayView payload);

  enum class FeedResult { Ok, TooLarge, Stopped };
  // Appends a chunk and hands every complete payload to onFrame in order.
  // onFrame answers false to stop at once (the owner went away or closed).
  // A header announcing more than kMaxFrameBytes clears the buffer and
  // answers TooLarge: the stream cannot be resynchronised, the link must go.
  FeedResult feed(QByteArrayView chunk, const std::function<bool(QByteArrayView)>& onFrame);

  void clear();
  qsizetype buffered() const { return buf_.size() - start_; }

private:
  QByteArray buf_;
  qsizetype start_ = 0;  // consumed bytes at the front, dropped in batches
};
