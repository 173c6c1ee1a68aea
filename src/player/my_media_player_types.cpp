/*
 * Converts the player's enums to and from their numbers and display names. Play states map to
 * indices 0 to 3 and gain behaviours to codes 1 to 3. Each toEnum returns nullopt for any number
 * outside its range, and each toName returns empty text for a value outside the enum.
 */
#include "player/my_media_player_types.h"

std::optional<TnrPlayState_e> TnrPlayState_c::toEnum(int index) {
  if (index < 0 || index > 3) return std::nullopt;
  return TnrPlayState_e(index);
}

QString TnrPlayState_c::toName(TnrPlayState_e s) {
  switch (s) {
    case TnrPlayState_e::Completed:
      return QStringLiteral("Completed");
    case TnrPlayState_e::Play:
      return QStringLiteral("Play");
    case TnrPlayState_e::Pause:
      return QStringLiteral("Pause");
    case TnrPlayState_e::Stop:
      return QStringLiteral("Stop");
  }
  return QString();
}

QString MyMediaSrcType_c::toName(MyMediaSrcType_e t) {
  switch (t) {
    case MyMediaSrcType_e::None:
      return QStringLiteral("None");
    case MyMediaSrcType_e::OnlyAudio:
      return QStringLiteral("OnlyAudio");
    case MyMediaSrcType_e::Video:
      return QStringLiteral("Video");
  }
  return QString();
}

// The range starts at 1, not 0, so code 0 or 4 gives nullopt and code 2 gives Send.
std::optional<MyAudioGainSendBehavior_e> MyAudioGainSendBehavior_c::toEnum(qint64 code) {
  if (code < 1 || code > 3) return std::nullopt;
  return MyAudioGainSendBehavior_e(int(code));
}

QString MyAudioGainSendBehavior_c::toName(MyAudioGainSendBehavior_e b) {
  switch (b) {
    case MyAudioGainSendBehavior_e::None:
      return QStringLiteral("None");
    case MyAudioGainSendBehavior_e::Send:
      return QStringLiteral("Send");
    case MyAudioGainSendBehavior_e::SendAndCheck:
      return QStringLiteral("SendAndCheck");
  }
  return QString();
}
