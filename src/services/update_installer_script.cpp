// The installer script's template. It runs as the system's administrator:
// every value stands inside single quotes (see installerScriptText), the
// commands are found only in the fixed search path, and any failure after the
// installed program was moved away puts it back.
#include "services/update_service.h"

namespace {

// A raw string keeps the shell's quotes and backslashes as written; only the @NAME@ markers are
// filled in. The step order matters: the copy's digest is checked before the running program is
// killed, so a bad image leaves the old one open and untouched. The flags tell finish() how far
// the run came: REPLACING allows deleting a half-copied bundle, QUIT allows reopening the program,
// INSTALLED turns the restore off. The cleanup's "tail -n +4" starts at the fourth newest backup,
// so three remain, the one just made among them.
const char *const scriptTemplate = R"SCRIPT(#!/bin/bash
# Installs a new version of the program from its disk image.
# Arguments: the id of the running program's process and of its user.
set -euo pipefail

export PATH='@SEARCH_PATH@'
DMG_PATH='@DMG_PATH@'
EXPECTED_SHA256='@SHA256@'
APP_NAME='@APP_NAME@'
APPLICATIONS_DIR='@APPLICATIONS_DIR@'
DEST_APP="$APPLICATIONS_DIR/$APP_NAME"
MOUNT_POINT='@VOLUMES_DIR@'"/velto_oxa_update_$(date +%s)"
APP_PID="${1:-}"
APP_UID="${2:-}"
PREFIX='[ACTUALIZACIÓN OXA macOS]'

log() { printf '%s %s\n' "$PREFIX" "$1"; }
fail() {
  printf '%s [ERROR] %s\n' "$PREFIX" "$1" >&2
  exit 1
}

# The program is opened for its own user, never as the administrator.
relaunch() {
  if [[ "$APP_UID" =~ ^[1-9][0-9]*$ ]]; then
    sudo -u "#$APP_UID" open -a "$1"
  else
    open -a "$1"
  fi
}

WORK_DIR=""
BACKUP_PATH=""
MOUNTED=0
QUIT=0
REPLACING=0
INSTALLED=0

# Runs whenever the script ends: the image is detached, and unless the new
# version is in place the previous one is put back and opened again.
finish() {
  local status=$?
  trap - EXIT
  if [ "$MOUNTED" = 1 ]; then
    log "Desmontando instalador..."
    hdiutil detach "$MOUNT_POINT" -force >/dev/null 2>&1 || true
  fi
  if [ "$INSTALLED" != 1 ]; then
    if [ "$REPLACING" = 1 ]; then
      rm -rf "$DEST_APP" || true
    fi
    if [ -n "$BACKUP_PATH" ] && [ -e "$BACKUP_PATH" ] && [ ! -e "$DEST_APP" ]; then
      if mv "$BACKUP_PATH" "$DEST_APP"; then
        log "Se restauró la versión anterior en: $DEST_APP"
      fi
    fi
    if [ "$QUIT" = 1 ] && [ -e "$DEST_APP" ]; then
      relaunch "$DEST_APP" >/dev/null 2>&1 || true
    fi
  fi
  if [ -n "$WORK_DIR" ]; then
    rm -rf "$WORK_DIR" || true
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 1' HUP INT TERM

log "Iniciando actualización de OXA..."
log "Instalador DMG: $DMG_PATH"
log "App destino: $DEST_APP"

if [ ! -f "$DMG_PATH" ]; then
  fail "No se encontró el archivo DMG: $DMG_PATH"
fi

# The image is checked again right before it is used, on a copy in a folder
# of the administrator's own, so that it cannot change after the check.
WORK_DIR="$(mktemp -d /tmp/velto_oxa_install.XXXXXX)"
VERIFIED_DMG="$WORK_DIR/installer.dmg"
cp "$DMG_PATH" "$VERIFIED_DMG"
ACTUAL_SHA256="$(shasum -a 256 "$VERIFIED_DMG" | awk '{ print tolower($1) }')"
if [ "$ACTUAL_SHA256" != "$EXPECTED_SHA256" ]; then
  fail "El instalador descargado no pasó la verificación de integridad (SHA-256)."
fi

log "Cerrando la aplicación actual..."
if [[ "$APP_PID" =~ ^[1-9][0-9]*$ ]]; then
  kill -9 "$APP_PID" >/dev/null 2>&1 || true
fi
QUIT=1
sleep 2

if [ -e "$DEST_APP" ] || [ -L "$DEST_APP" ]; then
  BACKUP_PATH="$APPLICATIONS_DIR/.OXA.backup_$(date +%Y%m%d_%H%M%S)"
  while [ -e "$BACKUP_PATH" ] || [ -L "$BACKUP_PATH" ]; do
    BACKUP_PATH="${BACKUP_PATH}_1"
  done
  log "Creando respaldo en: $BACKUP_PATH"
  if ! mv "$DEST_APP" "$BACKUP_PATH"; then
    fail "No se pudo mover el bundle anterior a $BACKUP_PATH"
  fi
  # The newest backup is the one just made, whatever its bundle's age.
  touch "$BACKUP_PATH" || true
fi

log "Montando instalador..."
hdiutil attach "$VERIFIED_DMG" -mountpoint "$MOUNT_POINT" -nobrowse -readonly >/dev/null
MOUNTED=1

APP_SOURCE=""
if [ -d "$MOUNT_POINT/$APP_NAME" ]; then
  APP_SOURCE="$MOUNT_POINT/$APP_NAME"
else
  APP_SOURCE="$(find "$MOUNT_POINT" -maxdepth 2 -type d -name "$APP_NAME" -print -quit 2>/dev/null || true)"
fi
if [ -z "$APP_SOURCE" ]; then
  fail "No se encontró $APP_NAME dentro del DMG."
fi
log "App encontrada: $APP_SOURCE"

log "Instalando nueva versión..."
REPLACING=1
rsync -a --delete "$APP_SOURCE/" "$DEST_APP/"

log "Quitando atributo de cuarentena..."
xattr -dr com.apple.quarantine "$DEST_APP" >/dev/null 2>&1 || true
INSTALLED=1

log "Limpiando respaldos antiguos..."
{ ls -1dt "$APPLICATIONS_DIR"/.OXA.backup_* 2>/dev/null | tail -n +4 | while IFS= read -r old; do
  rm -rf "$old" || true
done; } || true

rm -f "$DMG_PATH" >/dev/null 2>&1 || true

log "¡Actualización completada con éxito!"
log "Reiniciando OXA en 3 segundos..."
sleep 3

if [ -e "$DEST_APP" ]; then
  relaunch "$DEST_APP"
else
  fail "No se encontró $DEST_APP al relanzar."
fi
)SCRIPT";

// A value inside single quotes: each quote closes the quoting, adds an
// escaped quote and opens it again. Nothing else is special there.
QString singleQuoted(const QString &value)
{
    QString escaped = value;
    // The value it's becomes it'\''s, which bash joins back into it's. Without this a quote in a
    // path would end the string early and the rest would run as shell code.
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return escaped;
}

} // namespace

// Copies the template into a separate output, swapping markers for values on the way; the output
// is never scanned again. Callers pass raw values: the escaping happens here, while the
// surrounding quotes stand in the template.
QString installerScriptText(const InstallerScriptValues &values)
{
    // The template holds accented text such as "ACTUALIZACIÓN", so its bytes are decoded as UTF-8.
    QString text = QString::fromUtf8(scriptTemplate);
    // Each placeholder is replaced once, in one pass over the template, so a
    // value that itself holds "@APP_NAME@" stays as written.
    const QList<QPair<QString, QString>> fields = {
        { QStringLiteral("@SEARCH_PATH@"), values.searchPath },
        { QStringLiteral("@DMG_PATH@"), values.dmgPath },
        { QStringLiteral("@SHA256@"), values.sha256 },
        { QStringLiteral("@APP_NAME@"), values.appName },
        { QStringLiteral("@APPLICATIONS_DIR@"), values.applicationsFolder },
        { QStringLiteral("@VOLUMES_DIR@"), values.volumesFolder },
    };
    QString out;
    // The extra 512 characters leave room for values longer than their markers; a bigger result
    // merely reallocates.
    out.reserve(text.size() + 512);
    qsizetype at = 0;
    while (at < text.size()) {
        bool replaced = false;
        // An "@" that opens no listed marker falls through and is copied like other characters.
        if (text.at(at) == QLatin1Char('@')) {
            for (const auto &[placeholder, value] : fields) {
                // The view looks ahead without copying the rest of the text. The closing "@" keeps
                // one marker from being the start of another, so the order of the list does not
                // matter.
                if (QStringView(text).mid(at).startsWith(placeholder)) {
                    out += singleQuoted(value);
                    // Skips the marker, not the value: for "@APP_NAME@" that is 10 characters,
                    // which leaves the closing quote as the next one to copy.
                    at += placeholder.size();
                    replaced = true;
                    break;
                }
            }
        }
        // Each round moves forward, by a whole marker or by this one character, so the loop ends.
        if (!replaced)
            out += text.at(at++);
    }
    return out;
}
