/*
 * Keeps one Command record per id in a map, created on first touch by SetHandler, SetUpdateRule,
 * SetStandIn or CreateAction. Query is the one gate: Execute and UpdateActions both go through it,
 * so a missing handler disables a command everywhere before its rule is asked. Actions are held by
 * QPointer, so ones deleted elsewhere are skipped and pruned rather than touched.
 */
#include "app/frame/CommandRegistry.h"

#include <QAction>
#include <QMetaObject>

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent) {}

void CommandRegistry::SetHandler(int id, Handler handler) {
    Command& c = m_commands[id];
    c.handler = std::move(handler);
    c.standInOwner.clear();
}

void CommandRegistry::SetUpdateRule(int id, UpdateRule rule) {
    m_commands[id].rule = std::move(rule);
}

void CommandRegistry::SetStandIn(int id, std::string owner) {
    Command& c = m_commands[id];
    if (!c.handler)
        c.standInOwner = std::move(owner);
}

bool CommandRegistry::HasHandler(int id) const {
    const auto it = m_commands.find(id);
    return it != m_commands.end() && it->second.handler;
}

bool CommandRegistry::IsStandIn(int id) const {
    const auto it = m_commands.find(id);
    return it != m_commands.end() && !it->second.handler && !it->second.standInOwner.empty();
}

std::string CommandRegistry::StandInOwner(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? std::string() : it->second.standInOwner;
}

CmdUI CommandRegistry::Query(int id) const {
    CmdUI ui;
    const auto it = m_commands.find(id);
    if (it == m_commands.end() || !it->second.handler) {
        ui.enabled = false;
        return ui;
    }
    // Without a rule the default CmdUI stays: enabled, with no check set.
    if (it->second.rule)
        it->second.rule(ui);
    return ui;
}

bool CommandRegistry::Execute(int id) {
    if (!Query(id).enabled)
        return false;
    // Copied: a handler may replace itself or close the window that owns us.
    const Handler handler = m_commands[id].handler;
    handler();
    emit commandExecuted(id);
    return true;
}

void CommandRegistry::Post(int id) {
    // Queued: the lambda runs once control is back in the event loop, and Execute checks the state
    // again then, so a command disabled meanwhile does not run.
    QMetaObject::invokeMethod(
        this, [this, id] { Execute(id); }, Qt::QueuedConnection);
}

QAction* CommandRegistry::CreateAction(int id, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
    Command& c = m_commands[id];
    // Drops pointers to actions already deleted before adding the new one, so the list does not
    // keep growing with dead entries as actions are made again.
    std::erase_if(c.actions, [](const QPointer<QAction>& a) { return a.isNull(); });
    c.actions.emplace_back(action);
    // Rules may read windows that are not built yet: the next update pass sets the state.
    action->setEnabled(false);
    return action;
}

std::vector<QAction*> CommandRegistry::Actions(int id) const {
    std::vector<QAction*> out;
    const auto it = m_commands.find(id);
    if (it != m_commands.end())
        for (const auto& a : it->second.actions)
            if (a)
                out.push_back(a.data());
    return out;
}

void CommandRegistry::UpdateActions() {
    for (auto& [id, command] : m_commands) {
        if (command.actions.empty())
            continue;
        const CmdUI ui = Query(id);
        for (const auto& a : command.actions) {
            if (!a)
                continue;
            a->setEnabled(ui.enabled);
            // A rule that sets a check makes the action checkable, and it stays checkable; a later
            // pass in which the rule does not call SetCheck then unchecks it.
            if (ui.checkSet && !a->isCheckable())
                a->setCheckable(true);
            if (a->isCheckable())
                a->setChecked(ui.checkSet && ui.checked);
        }
    }
}
