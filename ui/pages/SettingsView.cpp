/*
 * Builds the settings page once, as cards of rows, and then updates texts, switch states and
 * visibility from each snapshot. A Section makes a card and its Rows, and a Row arranges its text
 * against its controls again whenever either changes. setModel stores the snapshot and the action
 * table before it refreshes the widgets, and handlers that need them read those members when they
 * fire, so they work with the latest ones. Actions that take more than a single call, such as
 * saving the notifications setting or confirming an uninstall, have methods of their own.
 */
#include "ui/pages/SettingsView.h"

#include "ui-model/SettingsPresentation.h"
#include "ui/layouts/AdaptiveBoxLayout.h"
#include "ui/theme/Brand.h"
#include "ui/theme/Typeface.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/CardFrame.h"
#include "ui/widgets/Divider.h"
#include "ui/widgets/PageHeader.h"
#include "ui/widgets/QuorinButton.h"
#include "ui/widgets/SwitchButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/TextLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnwell::ui {

namespace presentation = uimodel::SettingsPresentation;

namespace {

// A version text from the update feed, kept to a length that fits a button.
QString shortVersion(const std::string& version)
{
    // The length counts UTF-16 units and includes the ellipsis: a text of 40 becomes its first 31
    // plus the ellipsis, 32 in all, while one of exactly 32 stays whole.
    QString text = QString::fromStdString(version);
    constexpr qsizetype longest = 32;
    if (text.size() > longest) {
        text = text.left(longest - 1) + QStringLiteral("…");
    }
    return text;
}

} // namespace

// One setting: its title with the explanation under it (wrapping), and its controls at the
// trailing edge, centred on the text. When the text would be squeezed narrower than a readable
// column, the controls move under it instead.
class SettingsView::Row final : public QWidget
{
public:
    // The parts are built in the order the members are declared, and that order matters: the
    // controls' layout is constructed on m_controls, which must already exist.
    Row(const QString& title, QWidget* parent)
        : QWidget(parent), m_title(new TextLabel(title, Typeface::strong(13), BrandColor::ink, this)),
          m_detail(new TextLabel(QString(), Typeface::caption(13), BrandColor::muted, this)),
          m_controls(new QWidget(this)), m_controlRow(new QHBoxLayout(m_controls)),
          m_layout(new AdaptiveBoxLayout(gap, controlsGap, this))
    {
        m_title->setWordWrap(true);
        m_detail->setWordWrap(true);
        m_detail->setLineSpacing(1);
        m_controlRow->setContentsMargins(0, 0, 0, 0);
        m_controlRow->setSpacing(8);
        // Qt posts a LayoutRequest to this box when a control in it changes its size hint or
        // visibility; eventFilter catches it so that the row can choose its arrangement again.
        m_controls->installEventFilter(this);
        auto* text = new QVBoxLayout;
        text->setContentsMargins(0, 0, 0, 0);
        text->setSpacing(lineGap);
        text->addWidget(m_title);
        text->addWidget(m_detail);
        m_layout->setRowAlignment(Qt::AlignVCenter);
        // The text gets the width the controls leave over. With controls 150 px wide, the two need
        // 200 + 24 + 150 = 374 px to stay side by side.
        m_layout->addLayout(text, AdaptiveBoxLayout::RowWidth::rest, minimumTextWidth);
        // Wrapped in ControlsItem in place of a plain widget item, so that a row with no shown
        // control gives the space up.
        m_layout->addItem(new ControlsItem(m_controls));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Wrapped text grows taller as the row gets narrower, so the parent layout has to ask
        // heightForWidth and not rely on the height in the size hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setTitle(const QString& title)
    {
        m_title->setText(title);
        relayout();
    }
    void setDetail(const QString& detail)
    {
        m_detail->setText(detail);
        // An empty detail is hidden rather than left blank, so the text column drops both its line
        // and the 3 px above it.
        m_detail->setVisible(!detail.isEmpty());
        relayout();
    }
    void addControl(QWidget* control)
    {
        // The control must be a direct child of m_controls, because that is where hasControls
        // looks for it.
        control->setParent(m_controls);
        m_controlRow->addWidget(control, 0, Qt::AlignVCenter);
        relayout();
    }
    [[nodiscard]] TextLabel* detail() const { return m_detail; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Answered by the row's own layout, so the height belongs to the arrangement used at that
    // width.
    [[nodiscard]] int heightForWidth(int width) const override { return m_layout->heightForWidth(width); }
    [[nodiscard]] QSize sizeHint() const override
    {
        // A nominal width for layouts that ask before a real one is known; the height is what the
        // wrapped text needs at that width.
        constexpr int width = 520;
        return {width, heightForWidth(width)};
    }
    [[nodiscard]] QSize minimumSizeHint() const override
    {
        // The controls can stand under the text, so the wider of the two sets the minimum, not
        // their sum: controls of 260 px give 260, controls of 90 px give 200.
        return {std::max(minimumTextWidth, ControlsItem::size(m_controls).width()),
                m_title->sizeHint().height()};
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The controls' own layout changed (a button shown, hidden or relabelled).
        if (watched == m_controls && event->type() == QEvent::LayoutRequest) {
            relayout();
        }
        // The event is passed on and not consumed, since the box has to handle its own layout
        // request as well.
        return QWidget::eventFilter(watched, event);
    }

private:
    static constexpr int gap = 24;               // between the text and the controls
    static constexpr int controlsGap = 10;       // between the text and the controls under it
    static constexpr int minimumTextWidth = 200; // narrower than this, the controls go below
    static constexpr int lineGap = 3;            // between the title and the explanation

    // The box of controls as an item of the row: as large as its controls ask, and no item at all
    // while none of them is shown (the box itself stays, for the next control shown in it).
    class ControlsItem final : public QWidgetItem
    {
    public:
        using QWidgetItem::QWidgetItem;

        [[nodiscard]] static QSize size(const QWidget* controls)
        {
            // Taken from the inner layout, which leaves out hidden controls. minimumSizeHint uses
            // the same function, so the row and its item agree on the width.
            return hasControls(controls) ? controls->layout()->sizeHint() : QSize(0, 0);
        }
        [[nodiscard]] bool isEmpty() const override { return !hasControls(widget()); }
        [[nodiscard]] QSize sizeHint() const override { return size(widget()); }
        // The controls stay on one line at any width, so only the text makes the height vary.
        [[nodiscard]] bool hasHeightForWidth() const override { return false; }

    private:
        [[nodiscard]] static bool hasControls(const QWidget* controls)
        {
            // Direct children only: a widget nested inside a control does not tell whether the
            // control itself is shown.
            const auto children = controls->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            // isVisibleTo asks whether a control would show if its box did, so the answer holds
            // while the page is off screen. isVisible would be false for all of them then, and the
            // row would be measured as if it had no controls.
            return std::any_of(children.begin(), children.end(),
                               [controls](QWidget* child) { return child->isVisibleTo(controls); });
        }
    };

    // Measures and places the parts again at once (activating the layout also tells the card).
    void relayout()
    {
        // The order matters: activate does nothing on a layout that is still marked as up to date,
        // and invalidate clears that mark.
        m_layout->invalidate();
        m_layout->activate();
    }

    TextLabel* m_title;
    TextLabel* m_detail;
    QWidget* m_controls;
    QHBoxLayout* m_controlRow;
    AdaptiveBoxLayout* m_layout;
};

// A card with its label above it: the symbol and the title (a heading), then the card holding
// the items 16 px from its edges, 10 px apart.
class SettingsView::Section final : public QWidget
{
public:
    // The card comes before the layout that fills it, following the member order. Items added
    // later go into that inner layout, while the label built here stays outside the card.
    Section(const QString& title, std::string_view symbol, QWidget* parent)
        : QWidget(parent), m_card(new CardFrame(this)), m_items(new QVBoxLayout(m_card))
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* label = new QHBoxLayout;
        label->setContentsMargins(2, 0, 0, 0);
        label->setSpacing(8);
        label->addWidget(new SymbolView(symbol, 17, BrandColor::red, this), 0, Qt::AlignVCenter);
        auto* heading = new TextLabel(title, Typeface::heading(20), BrandColor::ink, this);
        heading->setHeading(true);
        label->addWidget(heading, 0, Qt::AlignVCenter);
        label->addStretch(1);
        column->addLayout(label);
        column->addWidget(m_card);
        m_items->setContentsMargins(16, 16, 16, 16);
        m_items->setSpacing(10);
    }

    void add(QWidget* item)
    {
        item->setParent(m_card);
        m_items->addWidget(item);
    }
    // Returned so that the caller can hide the line together with the row it introduces.
    Divider* addDivider()
    {
        auto* divider = new Divider(m_card);
        m_items->addWidget(divider);
        return divider;
    }
    Row* addRow(const QString& title, const QString& detail = {})
    {
        auto* row = new Row(title, m_card);
        // Called even for an empty detail, since setDetail is what hides the unused line.
        row->setDetail(detail);
        m_items->addWidget(row);
        return row;
    }

private:
    CardFrame* m_card;
    QVBoxLayout* m_items;
};

// The header declares the widget pointers without initial values, and setModel uses them
// unchecked, so each of them has to be set here. Texts that depend on a snapshot stay blank until
// the first setModel.
SettingsView::SettingsView(PageContext context, QWidget* parent) : DashboardPage(std::move(context), parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    installAccessibility();

    // At most 720 wide, against the leading edge.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* content = new QWidget(this);
    content->setMaximumWidth(maximumWidth);
    // The content takes the width up to its maximum and the stretch after it takes what is left: a
    // page 1000 px wide gives 720 to the cards and leaves 280 beside them.
    outer->addWidget(content, 1);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    auto* header =
        new PageHeader(QStringLiteral("Settings"), QStringLiteral("Your computer, your data, and setup."),
                       QStringLiteral("quorin-offshift"), content);
    // The header brings its own space below; the cards follow at the page's spacing.
    header->layout()->setContentsMargins(0, 0, 0, 4);
    column->addWidget(header);

    // These buttons begin without a parent; adding them to a row or a layout puts them into the
    // page's widget tree, which owns them from then on.
    const auto secondary = [](const QString& label) {
        return new QuorinButton(QuorinButton::Style::secondary, label);
    };

    // ---- Computer ----
    auto* computer = new Section(QStringLiteral("Computer"), "laptopcomputer", content);
    m_loginRow = computer->addRow(QStringLiteral("Launch at login"));
    m_loginSwitch = new SwitchButton(QStringLiteral("Launch at login"));
    m_loginSwitch->setObjectName(QStringLiteral("launchAtLogin"));
    m_loginRow->addControl(m_loginSwitch);
    connect(m_loginSwitch, &SwitchButton::switchRequested, this,
            [this](bool on) { m_actions.setLaunchAtLogin(on); });

    // The button sits in a widget of its own, so hiding that widget in setModel removes the whole
    // line from the card, its bottom margin included.
    m_loginItemsItem = new QWidget;
    auto* loginItems = new QHBoxLayout(m_loginItemsItem);
    loginItems->setContentsMargins(0, 0, 0, 4);
    auto* openLoginItems = secondary(QStringLiteral("Open Autostart Folder…"));
    openLoginItems->setObjectName(QStringLiteral("openLoginItems"));
    openLoginItems->setToolTip(
        QStringLiteral("Show the folder of programs your desktop starts when you sign in"));
    loginItems->addWidget(openLoginItems);
    // Takes the rest of the line, so the button keeps its natural width at the leading edge.
    loginItems->addStretch(1);
    connect(openLoginItems, &QAbstractButton::clicked, this, [this] { m_actions.openLoginItems(); });
    computer->add(m_loginItemsItem);

    computer->addDivider();
    Row* notifications = computer->addRow(QStringLiteral("Notifications"),
                                          QStringLiteral("Shift ending, off shift and break reminders."));
    m_notificationsSwitch = new SwitchButton(QStringLiteral("Notifications"));
    m_notificationsSwitch->setObjectName(QStringLiteral("notifications"));
    notifications->addControl(m_notificationsSwitch);
    // Connected to a method and not straight to an action, because this setting is one field of
    // the schedule and is saved along with the rest of it.
    connect(m_notificationsSwitch, &SwitchButton::switchRequested, this, &SettingsView::setNotifications);
    column->addWidget(computer);

    // ---- Updates ----
    auto* updates = new Section(QStringLiteral("Updates"), "arrow.down.circle", content);
    // The title carries the version, which arrives with the snapshot, so it is blank here and
    // setModel fills it in.
    m_versionRow = updates->addRow(QString());
    m_releaseNotesButton = secondary(QStringLiteral("What’s new"));
    m_releaseNotesButton->setObjectName(QStringLiteral("releaseNotes"));
    connect(m_releaseNotesButton, &QAbstractButton::clicked, this, &SettingsView::openReleaseNotes);
    m_versionRow->addControl(m_releaseNotesButton);
    // One button serves both for looking for updates and for installing a pending one. setModel
    // changes its style and label, while a click calls checkForUpdates in either case.
    m_updateButton = secondary(QStringLiteral("Check for Updates…"));
    m_updateButton->setObjectName(QStringLiteral("checkForUpdates"));
    connect(m_updateButton, &QAbstractButton::clicked, this, [this] { m_actions.checkForUpdates(); });
    m_versionRow->addControl(m_updateButton);

    // Each divider is collected together with the row below it, so that setModel can hide the
    // automatic options without leaving stray lines in the card.
    m_automaticItems.push_back(updates->addDivider());
    Row* checks = updates->addRow(
        QStringLiteral("Check automatically"),
        QStringLiteral("Once a day. Every update is signed and verified before it installs."));
    m_checksSwitch = new SwitchButton(QStringLiteral("Check for updates automatically"));
    m_checksSwitch->setObjectName(QStringLiteral("automaticChecks"));
    checks->addControl(m_checksSwitch);
    connect(m_checksSwitch, &SwitchButton::switchRequested, this,
            [this](bool on) { m_actions.setAutomaticUpdateChecks(on); });
    m_automaticItems.push_back(checks);
    m_automaticItems.push_back(updates->addDivider());
    Row* downloads =
        updates->addRow(QStringLiteral("Download and install automatically"),
                        QStringLiteral("Updates install the next time Tarnwell quits or restarts."));
    m_downloadsSwitch = new SwitchButton(QStringLiteral("Download and install updates automatically"));
    m_downloadsSwitch->setObjectName(QStringLiteral("automaticDownloads"));
    downloads->addControl(m_downloadsSwitch);
    connect(m_downloadsSwitch, &SwitchButton::switchRequested, this,
            [this](bool on) { m_actions.setAutomaticUpdateDownloads(on); });
    m_automaticItems.push_back(downloads);
    column->addWidget(updates);

    // ---- Data ----
    auto* dataCard = new Section(QStringLiteral("Data"), "externaldrive", content);
    m_storedRow = dataCard->addRow(QStringLiteral("Stored on this computer"));
    auto* reveal = secondary(QStringLiteral("Show in File Manager"));
    reveal->setObjectName(QStringLiteral("revealData"));
    connect(reveal, &QAbstractButton::clicked, this, [this] { m_actions.revealData(); });
    m_storedRow->addControl(reveal);

    // The divider is paired with its row here too: both appear only while the model asks for the
    // reset, and the card otherwise runs on without a gap.
    m_resetItems.push_back(dataCard->addDivider());
    Row* reset =
        dataCard->addRow(QStringLiteral("Today’s activity can’t be read"),
                         QStringLiteral("Policy checks are blocked until it’s reset. The unreadable file is "
                                        "kept as a backup."));
    m_resetButton = new QuorinButton(QuorinButton::Style::primary, QStringLiteral("Reset…"));
    m_resetButton->setObjectName(QStringLiteral("resetActivity"));
    connect(m_resetButton, &QAbstractButton::clicked, this,
            [this] { m_actions.integration(core::EngineCommand::resetActivity, {}); });
    reset->addControl(m_resetButton);
    m_resetItems.push_back(reset);

    dataCard->addDivider();
    m_engineRow = dataCard->addRow(QStringLiteral("Policy engine"));
    // The green check is just a starting look; setModel sets symbol and colour again from whether
    // the runtime is bundled.
    m_engineMark = new SymbolView("checkmark.circle.fill", 18, BrandColor::green);
    m_engineRow->addControl(m_engineMark);
    column->addWidget(dataCard);

    // ---- Setup ----
    auto* setup = new Section(QStringLiteral("Setup"), "wand.and.stars", content);
    Row* guided = setup->addRow(QStringLiteral("Guided setup"),
                                QStringLiteral("Detect agents, connect their hooks and choose a schedule."));
    auto* replay = secondary(QStringLiteral("Run setup again"));
    replay->setObjectName(QStringLiteral("runSetupAgain"));
    // Goes through the shared UI state and not the action table, as the two document buttons
    // further down also do.
    connect(replay, &QAbstractButton::clicked, this, [this] { ui().replaySetup(); });
    guided->addControl(replay);
    setup->addDivider();
    Row* uninstall =
        setup->addRow(QStringLiteral("Uninstall Tarnwell"),
                      QStringLiteral("Removes its hooks from Claude Code and Codex, restoring their "
                                     "other settings, then moves the app to the Trash."));
    auto* uninstallButton = secondary(QStringLiteral("Uninstall…"));
    uninstallButton->setObjectName(QStringLiteral("uninstall"));
    connect(uninstallButton, &QAbstractButton::clicked, this, &SettingsView::confirmUninstall);
    uninstall->addControl(uninstallButton);
    column->addWidget(setup);

    // ---- Share ----
    auto* share = new Section(QStringLiteral("Share"), "square.and.arrow.up", content);
    Row* documents = share->addRow(QStringLiteral("Quorin documents"),
                                   QStringLiteral("A fictional employer certificate and this week’s overtime "
                                                  "notice, as PNG or PDF."));
    auto* certificate = secondary(QStringLiteral("Certificate…"));
    certificate->setObjectName(QStringLiteral("certificate"));
    connect(certificate, &QAbstractButton::clicked, this,
            [this] { ui().setSheet(uimodel::DashboardSheet::certificate); });
    documents->addControl(certificate);
    auto* notice = secondary(QStringLiteral("Overtime notice…"));
    notice->setObjectName(QStringLiteral("overtimeNotice"));
    connect(notice, &QAbstractButton::clicked, this,
            [this] { ui().setSheet(uimodel::DashboardSheet::overtimeNotice); });
    documents->addControl(notice);
    column->addWidget(share);

    auto* footnote = new TextLabel(QStringLiteral("A voluntary local boundary, not a security product."),
                                   Typeface::caption(12), BrandColor::muted, content);
    footnote->setWordWrap(true);
    column->addWidget(footnote);
    // Takes the spare height, so the cards stay together at the top and do not spread down a tall
    // page.
    column->addStretch(1);
}

void SettingsView::setModel(const uimodel::DashboardModel& model, const uimodel::DashboardActions& actions)
{
    // Copied because the handlers run long after this call has returned, when the arguments may be
    // gone.
    m_model = model;
    m_actions = actions;
    const uimodel::PlatformInfo& platform = model.platform;
    const uimodel::UpdateInfo& updates = platform.updates;

    // Computer.
    m_loginRow->setDetail(QString::fromStdString(presentation::loginDetail(platform)));
    // The switch position, whether it can be used, the detail above and the folder button below
    // are all derived from the same platform state, so they change together.
    m_loginSwitch->setOn(presentation::loginSwitchOn(platform));
    m_loginSwitch->setEnabled(presentation::loginSwitchEnabled(platform));
    m_loginItemsItem->setVisible(presentation::showsLoginItemsButton(platform));
    // Read from the schedule, unlike the login switch, which matches where setNotifications writes
    // it.
    m_notificationsSwitch->setOn(model.schedule.notifications);

    // Updates.
    m_versionRow->setTitle(QStringLiteral("Tarnwell ") + QString::fromStdString(platform.appVersion));
    // The time, locale and calendar are passed in from the model, so the text is worded for the
    // moment of the snapshot.
    m_versionRow->setDetail(QString::fromStdString(
        presentation::updateDetail(platform, model.now, model.locale, model.calendar)));
    // Shown only when there are notes to open, the same condition that openReleaseNotes checks.
    m_releaseNotesButton->setVisible(updates.releaseNotes.has_value());
    // Both branches set style and label, because the button keeps what the previous snapshot gave
    // it. A pending version 2.4.0 makes the label "Install 2.4.0…"; once nothing is pending, the
    // plain check returns.
    if (updates.pendingVersion) {
        m_updateButton->setButtonStyle(QuorinButton::Style::primary);
        m_updateButton->setLabel(QStringLiteral("Install ") + shortVersion(*updates.pendingVersion) +
                                 QStringLiteral("…"));
    } else {
        m_updateButton->setButtonStyle(QuorinButton::Style::secondary);
        m_updateButton->setLabel(QStringLiteral("Check for Updates…"));
    }
    // Two separate states: with updates not enabled the button disappears, while a false canCheck
    // leaves it in place but disabled. The row with the version stays in both cases.
    m_updateButton->setVisible(updates.enabled);
    m_updateButton->setEnabled(updates.canCheck);
    for (QWidget* item : m_automaticItems) {
        item->setVisible(updates.enabled);
    }
    m_checksSwitch->setOn(updates.automaticChecks);
    m_downloadsSwitch->setOn(updates.automaticDownloads);
    // Automatic downloads depend on automatic checks. With checks off and downloads on, this
    // switch still shows on but cannot be used, so the stored choice stays visible and applies
    // again once checks return.
    m_downloadsSwitch->setEnabled(updates.automaticChecks);

    // Data.
    m_storedRow->setDetail(QStringLiteral("Schedule and activity live in ") +
                           QString::fromStdString(platform.dataPath) +
                           QStringLiteral(". No account or cloud service."));
    for (QWidget* item : m_resetItems) {
        item->setVisible(model.showsResetActivity());
    }
    // One engine command at a time.
    m_resetButton->setEnabled(!model.integration.busy);
    // Each branch writes detail, symbol and colour, so a mark turned red by one snapshot goes back
    // to green when a later one reports the runtime as bundled.
    if (platform.runtimeBundled) {
        m_engineRow->setDetail(QStringLiteral("Included with the app. Nothing else to install."));
        m_engineMark->setSymbol("checkmark.circle.fill");
        m_engineMark->setColor(BrandColor::green);
    } else {
        m_engineRow->setDetail(
            QStringLiteral("The included runtime is missing. Download a fresh copy of Tarnwell."));
        m_engineMark->setSymbol("exclamationmark.triangle.fill");
        m_engineMark->setColor(BrandColor::red);
    }
}

void SettingsView::setNotifications(bool on)
{
    // From the store's schedule as it is now, so a change made since the last snapshot (from the
    // tray, or another control) is not undone.
    core::QuorinSchedule schedule = context().schedule(m_model);
    // saveSchedule takes a whole schedule, so the other fields must hold current values; just this
    // one is changed before saving.
    schedule.notifications = on;
    m_actions.saveSchedule(schedule);
}

void SettingsView::openReleaseNotes()
{
    // The address is optional and the opener may be null, so both are tested before they are
    // dereferenced. With either missing, the click does nothing.
    if (m_model.platform.updates.releaseNotes && context().urlOpener != nullptr) {
        context().urlOpener->open(*m_model.platform.updates.releaseNotes);
    }
}

void SettingsView::confirmUninstall()
{
    uimodel::Prompter* prompter = context().prompter;
    if (prompter == nullptr) {
        return; // never uninstall without asking
    }
    uimodel::Prompter::Alert alert;
    alert.message = "Uninstall Tarnwell?";
    alert.informative = "Your agents will work at any hour again. Your schedule stays in " +
                        m_model.platform.dataPath + " in case you come back.";
    alert.buttons = {"Uninstall", "Cancel"};
    // These numbers are positions in the button list: 0 is Uninstall and 1 is Cancel. Default and
    // cancel both point to Cancel, so accepting the default or dismissing the dialog removes
    // nothing. Reordering the buttons means changing these numbers and the test of the answer
    // below.
    alert.defaultButton = 1;
    alert.cancelButton = 1;
    alert.destructiveButton = 0;
    alert.icon = uimodel::Prompter::Icon::warning;
    // The dialog runs its own event loop: new snapshots may arrive (and replace the action table)
    // and the page may even go away before it returns, so the action is taken from a copy.
    const uimodel::DashboardActions actions = m_actions;
    const uimodel::Prompter::Answer answer = prompter->ask(alert);
    // From here on only locals may be used, since the page may no longer exist. An answer other
    // than 0 leaves the installation as it is.
    if (answer.button == 0) {
        actions.uninstall();
    }
}

} // namespace tarnwell::ui
