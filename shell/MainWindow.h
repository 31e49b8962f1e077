#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPixmap>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;

namespace amb::shell {

struct Generale;
class MenuDispatcher;

// Principale: the MDI main window with its menu and tool bands, the status
// panels, the background picture and the bar layout kept in layout.tb.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(Generale &state, QWidget *parent = nullptr);
    ~MainWindow() override;

    MenuDispatcher &dispatcher() { return *m_dispatcher; }
    QAction *tool(const QString &name) const { return m_tools.value(name); }
    QToolBar *band(const QString &name) const;
    QLabel *panel(int number) const;
    bool hasBackground() const;
    QString backgroundPath() const { return m_backgroundPath; }

    // The bands' flags and the flag the menu lock sets.
    static constexpr int kLockFlag = 256;
    int bandFlags(const QString &band) const { return m_bandFlags.value(band); }
    bool menuLocked() const;

    void showModuleMenus();
    void toolClicked(const QString &name);
    void toggleMenuLock();
    void changeBackground();

    bool loadLayout();
    bool saveLayout() const;
    // Shows the window where and as large as it was left, maximised the first
    // time, with its floating bands on the screen and above it.
    void showAsLastLeft();
    // Puts the bands on rows no wider than `width`.
    void arrangeBands(int width);
    QString layoutPath() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void loadBackground();
    void applyLock(bool locked);
    bool storeBackground(const QString &value, QString *error);
    void writeExitRecords();
    void showBackground();
    void keepBandsInSight();
    // The exit records and the layout, written once whichever way the program ends.
    void leaveSession();

    Generale &m_state;
    std::unique_ptr<MenuDispatcher> m_dispatcher;
    QMdiArea *m_area = nullptr;
    QMap<QString, QAction *> m_tools;
    QMap<QString, QMenu *> m_popups;
    QMap<QString, QToolBar *> m_bands;
    QMap<QString, int> m_bandFlags;
    QList<QLabel *> m_panels;
    QString m_backgroundPath;
    bool m_activated = false;
    bool m_sessionLeft = false;
    QByteArray m_savedGeometry;
    QPixmap m_background;
};

} // namespace amb::shell
