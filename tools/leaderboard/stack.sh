#!/usr/bin/env bash
# The leaderboard's local stack in one folder: PostgreSQL (run as its own system user, as
# it refuses root), Redis and ridgehaul-leaderboard processes, all on loopback. The folder
# keeps the ports and process ids in DIR/env, so each step below can be run on its own
# (the fault tests stop and start the pieces one by one).
#
#   stack.sh DIR init BUILD     make the folder: database cluster, server key, settings
#   stack.sh DIR pg-start | pg-stop | redis-start | redis-kill
#   stack.sh DIR service-start [NAME] [PORT]   prints the service's base URL
#   stack.sh DIR service-stop NAME | service-kill NAME
#   stack.sh DIR haproxy-start NAME... (prints the balancer's URL) | haproxy-stop
#   stack.sh DIR down           stops everything it started, by process id
set -euo pipefail
dir="$1"
step="$2"
shift 2
pgbin=/usr/lib/postgresql/15/bin
env_file="$dir/env"

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
put() { echo "$1=$2" >>"$env_file"; }
[ ! -f "$env_file" ] || . "$env_file"

wait_pid_gone() {
  local pid="$1"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.05; done
  return 1
}

case "$step" in
init)
  build="$(cd "$1" && pwd)"
  mkdir -p "$dir"
  : >"$env_file"
  put BUILD "$build"
  put PG_PORT "$(free_port)"
  put REDIS_PORT "$(free_port)"
  mkdir -p "$dir/pg" "$dir/sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir" "$dir/pg" "$dir/sock"; chmod 755 "$dir"; fi
  as_postgres "$pgbin/initdb" -D "$dir/pg/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  # The key every player's secret is derived from: random for each stack, readable by its owner only.
  (umask 077; od -An -tx1 -N32 /dev/urandom | tr -d ' \n' >"$dir/server.key")
  . "$env_file"
  cat >"$dir/config.json" <<JSON
{
  "listen": "127.0.0.1",
  "port": 0,
  "threads": ${LEADERBOARD_THREADS:-16},
  "postgres": "host=127.0.0.1 port=$PG_PORT dbname=leaderboard user=postgres",
  "redisHost": "127.0.0.1",
  "redisPort": $REDIS_PORT,
  "serverKeyFile": "$dir/server.key",
  "addressRate": ${LEADERBOARD_ADDRESS_RATE:-20},
  "addressBurst": ${LEADERBOARD_ADDRESS_BURST:-40},
  "userRate": ${LEADERBOARD_USER_RATE:-5},
  "userBurst": ${LEADERBOARD_USER_BURST:-20},
  "trustForwardedFor": ${LEADERBOARD_TRUST_FORWARDED:-false},
  "allowedOrigins": [${LEADERBOARD_ORIGINS:-}],
  "logLevel": "${LEADERBOARD_LOG_LEVEL:-info}"
}
JSON
  ;;
pg-start)
  as_postgres "$pgbin/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/log" -w -t 30 start \
    -o "-c listen_addresses=127.0.0.1 -p $PG_PORT -k $dir/sock -c max_connections=200 -c shared_buffers=256MB" >/dev/null
  if ! as_postgres "$pgbin/../bin/psql" -h 127.0.0.1 -p "$PG_PORT" -U postgres -tAc \
        "SELECT 1 FROM pg_database WHERE datname = 'leaderboard'" postgres 2>/dev/null | grep -q 1; then
    as_postgres /usr/bin/psql -q -h 127.0.0.1 -p "$PG_PORT" -U postgres -c "CREATE DATABASE leaderboard" postgres
  fi
  ;;
pg-stop)
  as_postgres "$pgbin/pg_ctl" -D "$dir/pg/data" -w -t 30 -m fast stop >/dev/null 2>&1 || true
  ;;
redis-start)
  # No snapshots and no append-only file: a restarted Redis comes back empty, and the
  # service rebuilds the ranks from PostgreSQL.
  redis-server --bind 127.0.0.1 --port "$REDIS_PORT" --save '' --appendonly no --daemonize no \
    --dir "$dir" --logfile "$dir/redis.log" >/dev/null 2>&1 </dev/null &
  put REDIS_PID $!
  for _ in $(seq 1 100); do redis-cli -p "$REDIS_PORT" ping >/dev/null 2>&1 && break; sleep 0.05; done
  ;;
redis-kill)
  if [ -n "${REDIS_PID:-}" ]; then kill -9 "$REDIS_PID" 2>/dev/null || true; wait_pid_gone "$REDIS_PID" || true; fi
  ;;
service-start)
  name="${1:-main}"
  port="${2:-0}"
  out="$dir/service-$name.out"
  "$BUILD/ridgehaul-leaderboard" --config "$dir/config.json" --port "$port" >"$out" 2>>"$dir/service-$name.log" &
  pid=$!
  put "SERVICE_PID_$name" "$pid"
  url=
  for _ in $(seq 1 600); do
    url=$(sed -n 's/^listening on //p' "$out" 2>/dev/null)
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "ridgehaul-leaderboard did not start:" >&2; cat "$dir/service-$name.log" >&2; exit 1; }
    sleep 0.05
  done
  [ -n "$url" ] || { echo "ridgehaul-leaderboard did not start in time:" >&2; cat "$dir/service-$name.log" >&2; exit 1; }
  put "SERVICE_URL_$name" "$url"
  echo "$url"
  ;;
service-stop|service-kill)
  name="$1"
  var="SERVICE_PID_$name"
  pid="${!var:-}"
  if [ -n "$pid" ]; then
    if [ "$step" = service-kill ]; then kill -9 "$pid" 2>/dev/null || true; else kill "$pid" 2>/dev/null || true; fi
    wait_pid_gone "$pid" || kill -9 "$pid" 2>/dev/null || true
  fi
  ;;
haproxy-start)
  port="$(free_port)"
  {
    echo "global"
    echo "  maxconn 4000"
    echo "defaults"
    echo "  mode http"
    echo "  timeout connect 2s"
    echo "  timeout client 30s"
    echo "  timeout server 30s"
    echo "  timeout http-request 5s"
    echo "  option http-keep-alive"
    echo "  option forwardfor"
    echo "frontend leaderboard"
    echo "  bind 127.0.0.1:$port"
    echo "  default_backend services"
    echo "backend services"
    echo "  balance roundrobin"
    echo "  option httpchk GET /healthz"
    for name in "$@"; do
      var="SERVICE_URL_$name"
      # httplib gives each open connection a worker thread of its own: more connections
      # than workers would wait inside the service, so the balancer queues them instead.
      echo "  server $name ${!var#http://} check inter 1s maxconn $(( ${LEADERBOARD_THREADS:-16} - 4 ))"
    done
  } >"$dir/haproxy.cfg"
  haproxy -f "$dir/haproxy.cfg" -db >"$dir/haproxy.log" 2>&1 &
  put HAPROXY_PID $!
  for _ in $(seq 1 100); do (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
  echo "http://127.0.0.1:$port"
  ;;
haproxy-stop)
  if [ -n "${HAPROXY_PID:-}" ]; then kill "$HAPROXY_PID" 2>/dev/null || true; wait_pid_gone "$HAPROXY_PID" || true; fi
  ;;
down)
  for var in $(compgen -v SERVICE_PID_ || true); do
    pid="${!var}"
    kill "$pid" 2>/dev/null || true
  done
  for var in $(compgen -v SERVICE_PID_ || true); do wait_pid_gone "${!var}" || kill -9 "${!var}" 2>/dev/null || true; done
  "$0" "$dir" haproxy-stop
  if [ -n "${REDIS_PID:-}" ]; then kill "$REDIS_PID" 2>/dev/null || true; wait_pid_gone "$REDIS_PID" || true; fi
  "$0" "$dir" pg-stop
  ;;
*)
  echo "stack.sh: unknown step $step" >&2
  exit 2
  ;;
esac
