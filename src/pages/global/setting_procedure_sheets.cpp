/*
 * Fills the settings-procedure view hooks with popups from the kit: an alert for the agreement,
 * bottom sheets for updates and notices, and a snack bar. Each hook builds its widgets, shows the
 * popup and awaits its closing, so the caller's task finishes only once the popup is gone. The
 * agreement hook also reports whether the user agreed.
 */
#include "pages/global/setting_procedure_sheets.h"

#include "builder_vek/componets/global/my_btn.h"
#include "builder_vek/componets/global/my_markdown.h"
#include "builder_vek/componets/global/my_popup.h"
#include "builder_vek/componets/global/my_screen.h"
#include "builder_vek/componets/global/my_scroll_view.h"
#include "builder_vek/componets/global/my_snack_bar.h"
#include "builder_vek/componets/global/my_tag.h"
#include "builder_vek/componets/global/my_text.h"
#include "manager/my_url.h"
#include "manager/tnr_route.h"
#include "manager/tnr_view_str.h"
#include "store/setting_procedure_views.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QWidget* agreementContent(const QString& text) {
  auto* box = new QWidget;
  box->setObjectName("agreementContent");
  auto* col = new QVBoxLayout(box);
  // The text sits in a content block of the theme, in the theme's text colour:
  // plain Qt views would paint the toolkit's light palette in the night theme.
  auto* scroll = new QScrollArea;
  scroll->setObjectName("agreementScroll");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  MyScrollView::themeScrollBars(scroll);
  auto* label = new MyTextMain(text, {.alignment = Qt::AlignLeft | Qt::AlignTop,
                                      .style = MyTextMainStyle(40).withWeight(400)});
  label->setObjectName("agreementText");
  scroll->setWidget(label);
  // setWidget turns background filling on; the block shows through.
  label->setAutoFillBackground(false);
  QWidget* block = MyPopup::buildAlertContentBlock(scroll);
  // The limits apply only when an overlay host exists; for example, a 1000 by 900 host allows at
  // most 800 in width and 300 in height for the text.
  if (QWidget* host = MyPopup::overlayHost()) {
    // 80 % of the window, within what the alert's panel can hold.
    box->setMaximumWidth(host->width() * 8 / 10);
    scroll->setMaximumHeight(host->height() / 3);
  }
  col->addWidget(block);
  auto* links = new QHBoxLayout;
  // The stretches before each link and after the last one spread the two links evenly across the
  // row. Each link opens the referer address joined with its path through MyUrlOpener::openWeb.
  for (const auto& [name, path] : {std::pair{QStringLiteral("《用户协议》"), QStringLiteral("about/userAgreement")},
                                   std::pair{QStringLiteral("《隐私政策》"), QStringLiteral("about/privacyPolicy")}}) {
    MyBtnArgs a;
    a.text = name;
    a.color = QColor(0xFF66CCFF);
    const QUrl url(MyUrl_e::myUrl_referer() + path);
    a.onTap = [url] { MyUrlOpener::openWeb(url); };
    links->addStretch(1);
    links->addWidget(new MyBtn(a));
  }
  links->addStretch(1);
  col->addLayout(links);
  return box;
}

QWidget* updateSheetBody(const SettingUpdateSheet_c& s) {
  auto* body = new QWidget;
  body->setObjectName("updateSheet");
  auto* col = new QVBoxLayout(body);
  auto* versionRow = new QHBoxLayout;
  // Kit texts take the theme's colours; plain Qt labels stay dark on the night sheet.
  auto* version = new MyTextMain("    " + s.versionStr + "    ", {.style = MyTextMainStyle(40)});
  versionRow->addStretch(1);
  versionRow->addWidget(version);
  // The important tag sits after the version in the same centred row.
  if (s.important) versionRow->addWidget(new MyTextCross(TnrViewStr_e::tag_update_important()));
  versionRow->addStretch(1);
  col->addLayout(versionRow);
  // An update that is not necessary still gets an empty label of the same fixed height, so the
  // release notes start at the same place in both cases.
  auto* necessary = new MyTextMain(s.necessary ? TnrViewStr_e::tip_update_necessary() : QString(),
                                   {.alignment = Qt::AlignCenter, .style = MyTextMainStyle().withWeight(400)});
  necessary->setFixedHeight(myDpInt(75));
  col->addWidget(necessary);
  // Stretch factor 1 gives the release notes the leftover height.
  col->addWidget(new MyMarkdown(s.markdown), 1);
  MyBtnArgs up;
  up.text = "    " + TnrViewStr_e::btn_updatePopup_update() + "    ";
  up.selected = true;
  // The update button runs onUpdate as given and does not close the sheet itself.
  up.onTap = s.onUpdate;
  auto* upBtn = new MyBtn(up);
  upBtn->setObjectName("updateBtn");
  col->addWidget(upBtn, 0, Qt::AlignHCenter);
  // A necessary update gets no ignore or later buttons, and install also makes its sheet not
  // dismissible.
  if (!s.necessary) {
    auto* row = new QHBoxLayout;
    MyBtnArgs ignore;
    ignore.text = TnrViewStr_e::btn_updatePopup_ignore();
    // The handler is copied out so the button's lambda holds its own copy and does not depend on
    // the sheet reference.
    auto onIgnore = s.onIgnore;
    ignore.onTap = [onIgnore] {
      if (onIgnore) onIgnore();
      MyPopup::back();
    };
    MyBtnArgs later;
    later.text = TnrViewStr_e::btn_updatePopup_after();
    later.onTap = [] { MyPopup::back(); };
    row->addStretch(1);
    row->addWidget(new MyBtn(ignore));
    row->addSpacing(myDpInt(75));
    row->addWidget(new MyBtn(later));
    row->addStretch(1);
    col->addLayout(row);
  }
  return body;
}

}  // namespace

void SettingProcedureSheets::install() {
  auto& v = SettingProcedureViews_c::instance();
  // Resolves true only when the confirm button was chosen; a close with no result gives an invalid
  // variant, which yields false.
  v.agreement = [](QString text) -> QCoro::Task<bool> {
    MyAlertArgs args;
    args.content = agreementContent(text);
    // The alert cannot be dismissed from outside, which leaves the two buttons as the way to close
    // it.
    args.enableDismissible = false;
    args.textConfirm = QStringLiteral("同意并进入");
    args.textCancel = QStringLiteral(" 退出 ");
    args.onConfirm = [] { return QVariant(true); };
    args.onCancel = [] { return QVariant(false); };
    auto t = MyPopup::showAlert(QStringLiteral("用户协议和隐私政策"), args);
    const QVariant r = co_await t;
    co_return r.isValid() && r.toBool();
  };
  v.updateSheet = [](SettingUpdateSheet_c sheet) -> QCoro::Task<void> {
    MyBottomSheetArgs args;
    args.enableDismissible = !sheet.necessary;
    // The body is built from a by-value copy of the sheet whenever the popup asks for it.
    auto t = MyPopup::showBottomSheet([sheet] { return updateSheetBody(sheet); }, TnrViewStr_e::labelText_update(), args);
    co_await t;
  };
  v.noticeSheet = [](QString markdown, std::function<void()> onKnown) -> QCoro::Task<void> {
    auto builder = [markdown, onKnown] {
      auto* body = new QWidget;
      body->setObjectName("noticeSheet");
      auto* col = new QVBoxLayout(body);
      col->addWidget(new MyMarkdown(markdown), 1);
      MyBtnArgs known;
      known.text = QStringLiteral(" 知道了 ");
      known.selected = true;
      // onKnown may be empty; when it is set, it runs before the sheet closes.
      known.onTap = [onKnown] {
        if (onKnown) onKnown();
        MyPopup::back();
      };
      col->addWidget(new MyBtn(known), 0, Qt::AlignHCenter);
      return body;
    };
    auto t = MyPopup::showBottomSheet(builder, QStringLiteral("新通知"));
    co_await t;
  };
  v.snackBar = [](QString title, QString text, QString button, std::function<void()> onTap) -> QCoro::Task<void> {
    MyBtnArgs a;
    a.text = button;
    a.onTap = onTap;
    // The task waits on the controller until the snack bar closes, whatever closes it.
    auto controller = MyPopup::showSnackBar(title, text, new MyBtn(a), 5000);
    auto t = MySnackBarController::waitClosed(controller);
    co_await t;
  };
}
