#pragma once
// Markdown text in the kit's styles. Links open only for http and https, and
// only after the open-link alert has shown the full address.

#include "builder_vek/componets/global/my_screen.h"

#include <QTextBlock>
#include <QTextBrowser>

#include <optional>

class MyMarkdown : public QTextBrowser {
  Q_OBJECT
public:
  // `shrinkWrap`: sized to the content and never scrolling by itself.
  explicit MyMarkdown(const QString& markdown, std::optional<MyEdgeInsets> padding = std::nullopt,
                      bool shrinkWrap = false, QWidget* parent = nullptr);

  void setMarkdownText(const QString& markdown);
  QString markdownText() const { return markdown_; }
  bool shrinkWrap() const { return shrinkWrap_; }

  // Whether a link target may be offered to the browser at all.
  static bool isOpenableLink(const QUrl& url);

  QSize sizeHint() const override;
  // Where code blocks and quotes get their rounded background, in document coordinates.
  QList<QRectF> pillRects() const;

protected:
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

Q_SIGNALS:
  // A link the kit refused to open (not http or https).
  void linkRefused(const QUrl& url);

private:
  void restyle();
  static bool isPillBlock(const QTextBlock& b);
  void onAnchor(const QUrl& url);
  QString anchorText(const QUrl& url) const;

  QString markdown_;
  std::optional<MyEdgeInsets> padding_;
  bool shrinkWrap_;
};
