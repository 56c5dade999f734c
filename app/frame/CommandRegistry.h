#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;

// State an update rule gives a command, as menus and toolbars show it.
struct CmdUI {
    bool enabled = true;
    bool checked = false;
    bool checkSet = false; // the rule set a check state, so the item shows one

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) {
        checked = on;
        checkSet = true;
    }
};

// Every command of the program by its integer id: the handler that runs it,
// the rule that enables and checks it, and the Qt actions that show it in
// menus, toolbars and keys. A command without a handler is disabled, like a
// command nobody in the route answers; a stand-in is a command whose code
// belongs to a later window or document layer and is disabled until that layer
// registers its handler.
class CommandRegistry : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using UpdateRule = std::function<void(CmdUI&)>;

    explicit CommandRegistry(QObject* parent = nullptr);

    void SetHandler(int id, Handler handler);
    void SetUpdateRule(int id, UpdateRule rule);
    void SetStandIn(int id, std::string owner);

    bool HasHandler(int id) const;
    bool IsStandIn(int id) const;
    std::string StandInOwner(int id) const;

    // The state now: no handler means disabled; the rule decides the rest.
    CmdUI Query(int id) const;
    // Runs the handler when the command is enabled; true when it ran.
    bool Execute(int id);
    // Runs the command later, from the event loop, as a posted command does.
    void Post(int id);

    // An action that runs the command; the registry keeps it up to date.
    QAction* CreateAction(int id, const QString& text, QObject* parent);
    std::vector<QAction*> Actions(int id) const;
    // Applies every rule to every action (the idle pass of the program).
    void UpdateActions();

signals:
    void commandExecuted(int id);

private:
    struct Command {
        Handler handler;
        UpdateRule rule;
        std::string standInOwner;
        std::vector<QPointer<QAction>> actions;
    };
    std::map<int, Command> m_commands;
};
