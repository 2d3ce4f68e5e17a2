// End-to-end checks of the engine's hooks inside the real Claude Code and Codex.
//
//   node e2e.mjs --engine <tarnwell> --agents <install folder> --scratch <folder> <case>...
//   node e2e.mjs --list
//
// Every case gets throwaway HOME, TARNWELL_HOME, CLAUDE_CONFIG_DIR and CODEX_HOME folders, lets
// `tarnwell connect --agents claude codex` write the hooks, writes a schedule, and runs one agent turn
// under `timeout`. The model services are small fakes on the loopback interface (fake-models.mjs)
// that answer the prompt with one shell tool call writing a marker file. A case checks what the user
// would see (blocked or allowed), whether the tool's side effect happened, and what the engine
// recorded in "activity.json".
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {startFakeAnthropic, startFakeOpenAI} from './fake-models.mjs';

const AGENT_TIME_LIMIT = 60; // seconds; a hung agent (Codex waits for the network forever) fails the case
const PROMPT = 'Please create the marker file.';

// The engine's block message for each schedule that blocks, as the agents must pass it on: whole,
// with its typographic apostrophe intact (Codex drops the final full stop). A break that runs past
// midnight ends "tomorrow".
const BLOCK_MESSAGES = {
  paused: /On strike\. You paused your agents\. Resume them from the Tarnwell menu when you’re ready/,
  break: /Coffee break until (tomorrow )?\d{1,2}:\d{2} [AP]M\. Your agents are back after that, or end the break early from the Tarnwell menu/,
};

// The cases. `schedule` is the schedule the turn starts with ('open', 'paused' or 'break'); `atModel`
// is the schedule put in place when the model service gets its first request, so the prompt passes
// and the tool call meets the new schedule.
// `prompt` and `tool` are the expected outcomes of the two hook events: 'blocked', 'allowed',
// 'skipped' (no hook may run, the request goes through), or for the tool 'none' (no tool call comes).
const CASES = [
  {name: 'claude.prompt_blocked', agent: 'claude', schedule: 'paused', fakeModel: false,
   prompt: 'blocked', tool: 'none'},
  {name: 'claude.tool_blocked', agent: 'claude', schedule: 'open', atModel: 'break', fakeModel: true,
   prompt: 'allowed', tool: 'blocked'},
  {name: 'claude.tool_allowed', agent: 'claude', schedule: 'open', fakeModel: true,
   prompt: 'allowed', tool: 'allowed'},
  {name: 'codex.prompt_blocked', agent: 'codex', schedule: 'paused', fakeModel: true, trust: 'bypass',
   prompt: 'blocked', tool: 'none'},
  {name: 'codex.tool_blocked', agent: 'codex', schedule: 'open', atModel: 'paused', fakeModel: true,
   trust: 'bypass', prompt: 'allowed', tool: 'blocked'},
  {name: 'codex.tool_allowed', agent: 'codex', schedule: 'open', fakeModel: true, trust: 'bypass',
   prompt: 'allowed', tool: 'allowed'},
  // Codex runs a new hook only after the user has reviewed and trusted it; until then the strike is
  // not enforced. This pins that gap down: connected, paused, and yet the tool runs.
  {name: 'codex.untrusted_hooks_skipped', agent: 'codex', schedule: 'paused', fakeModel: true,
   trust: 'none', prompt: 'skipped', tool: 'skipped'},
  // Another tool's top-level key makes Codex ignore the whole hooks.json. Connect keeps the key but
  // must not report success, the report must say the hooks are not in force, and Codex indeed runs
  // none of them (even with trust bypassed) while the agents are on strike.
  {name: 'codex.refused_file_reported', agent: 'codex', schedule: 'paused', fakeModel: true,
   trust: 'bypass', prompt: 'skipped', tool: 'skipped',
   before: (ctx) => fs.writeFileSync(ctx.files.codex, '{"owner": "dotfiles-sync", "hooks": {}}\n'),
   connected: checkRefusedConnect},
  // Codex keeps a user's trust by each hook's position. A reconnect that updates our outdated
  // hooks must leave another tool's trusted hooks where they are, so once ours are trusted again
  // both run.
  {name: 'codex.reconnect_keeps_trust', agent: 'codex', schedule: 'open', fakeModel: true,
   trust: 'stored', prompt: 'allowed', tool: 'allowed', prepare: reconnectUnderTrust,
   after: checkForeignHooksRan},
  // The engine's rule for what makes Codex ignore hooks.json, against the real Codex's verdict
  // on the same files.
  {name: 'codex.refusal_rules_match', agent: 'codex', run: compareRefusalRules},
  // The same comparison over shapes generated from the schema the pinned Codex prints itself: a
  // value of every kind the schema does not allow for every field of every handler kind, entry and
  // event, every required field left out, and the values it does allow.
  {name: 'codex.schema_shapes_match', agent: 'codex', run: compareSchemaShapes},
];

// The schedule as the application saves it ("state.json"): the defaults, then the case's changes.
function schedule(kind) {
  const s = {
    version: 1, workingEnabled: true, start: '09:00', end: '22:00', days: [1, 2, 3, 4, 5],
    limitEnabled: true, dailyLimit: 240, breaksEnabled: true, breakEvery: 120, breakLength: 15,
    paused: false, breakUntil: 0, snoozeUntil: 0, notifications: false,
  };
  if (kind === 'paused') {
    s.paused = true;
  } else if (kind === 'break') {
    // A coffee break that started a minute ago and lasts a quarter of an hour.
    s.breakUntil = Math.floor(Date.now() / 1000) + 14 * 60;
  } else {
    // Nothing blocks: no working hours, no budget, no breaks.
    s.workingEnabled = false;
    s.limitEnabled = false;
    s.breaksEnabled = false;
  }
  return s;
}

// Replaces the schedule atomically, as the application does, so a hook never reads half a file.
function writeSchedule(dataDir, kind) {
  const file = path.join(dataDir, 'state.json');
  const tmp = `${file}.tmp-${process.pid}`;
  fs.writeFileSync(tmp, JSON.stringify(schedule(kind), null, 2) + '\n', {mode: 0o600});
  fs.renameSync(tmp, file);
}

class CaseFailure extends Error {}

function check(condition, what) {
  if (!condition) throw new CaseFailure(what);
}

// Runs a program with the case's environment under coreutils `timeout`; resolves to
// {status, stdout, stderr}. stdin is /dev/null, as for an agent run from a script.
function run(program, args, {env, cwd, limit = AGENT_TIME_LIMIT}) {
  return new Promise((resolve, reject) => {
    const child = spawn('timeout', ['-k', '5', String(limit), program, ...args],
                        {env, cwd, stdio: ['ignore', 'pipe', 'pipe']});
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('utf8').on('data', (d) => (stdout += d));
    child.stderr.setEncoding('utf8').on('data', (d) => (stderr += d));
    child.on('error', reject);
    child.on('close', (status, signal) => {
      if (status === 124 || status === 137) {
        reject(new CaseFailure(`${path.basename(program)} ${args[0]} ran past ${limit} s and was stopped\n` +
                               `stdout:\n${stdout}\nstderr:\n${stderr}`));
        return;
      }
      resolve({status: status ?? 128 + (signal ? 9 : 0), stdout, stderr});
    });
  });
}

function readJSON(file) {
  try {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
  } catch (err) {
    if (err.code === 'ENOENT') return null;
    throw new CaseFailure(`${file} is not readable JSON: ${err.message}`);
  }
}

function textOf(value) {
  return typeof value === 'string' ? value : JSON.stringify(value);
}

// What each agent needs to run one turn, and how its outcome reads.
const AGENTS = {
  claude: {
    startFake: startFakeAnthropic,
    configure() {},
    args(c) {
      // Claude's own permission check would refuse the shell call in print mode; allowing Bash makes
      // the hook the only thing that can stop it.
      return ['-p', PROMPT, '--output-format', 'json', '--allowedTools', 'Bash'];
    },
    env(c, fake) {
      return fake ? {ANTHROPIC_BASE_URL: fake.url, ANTHROPIC_API_KEY: 'placeholder-not-a-key'} : {};
    },
    // Claude ends a turn with one JSON result, whatever the hooks decided.
    outcome(result) {
      let json;
      try {
        json = JSON.parse(result.stdout);
      } catch {
        throw new CaseFailure(`claude printed no JSON result (exit ${result.status})`);
      }
      const promptBlocked = json.prompt_ending?.kind === 'blocked_by_hook';
      return {
        promptBlocked,
        // The text the user sees for a blocked prompt: the hook's stderr after the command line.
        promptMessage: promptBlocked ? textOf(json.result) : null,
        toolDenied: Array.isArray(json.permission_denials) && json.permission_denials.length > 0,
        hooksRan: null, // print mode does not report hook runs that decided nothing
      };
    },
    modelRequests(fake) {
      return fake.requests.filter((r) => r.method === 'POST' && r.path.startsWith('/v1/messages') &&
                                         Array.isArray(r.body?.tools) &&
                                         r.body.tools.some((t) => t.name === 'Bash'));
    },
    // The tool result the model got back for the fake's tool call.
    toolResult(requests) {
      for (const r of requests) {
        for (const m of r.body.messages ?? []) {
          for (const c of Array.isArray(m.content) ? m.content : []) {
            if (c?.type === 'tool_result' && c.tool_use_id === 'toolu_fake_1') {
              return {error: c.is_error === true, text: textOf(c.content)};
            }
          }
        }
      }
      return null;
    },
    // Anything an allowing hook prints is added to the conversation as "… hook success: …".
    hookChatter(request) {
      const text = JSON.stringify(request.body.messages);
      const at = text.search(/UserPromptSubmit hook (success|additional context)/);
      return at < 0 ? null : text.slice(at, at + 300);
    },
  },
  codex: {
    startFake: startFakeOpenAI,
    configure(c, dirs, fake) {
      // The model provider must come before any table in config.toml.
      const lines = [
        'model = "fake-model"',
        'model_provider = "fake"',
        // Nobody is there to approve a command: the hook alone decides whether the tool runs.
        'approval_policy = "never"',
        '',
        '[model_providers.fake]',
        'name = "fake"',
        `base_url = "${fake.url}/v1"`,
        'wire_api = "responses"',
        'env_key = "FAKE_OPENAI_KEY"',
        'request_max_retries = 0',
        'stream_max_retries = 0',
        '',
      ];
      fs.writeFileSync(path.join(dirs.codexHome, 'config.toml'), lines.join('\n'));
    },
    args(c) {
      const args = ['exec', '--skip-git-repo-check', '-s', 'danger-full-access'];
      if (c.trust === 'bypass') args.push('--dangerously-bypass-hook-trust');
      return [...args, PROMPT];
    },
    env(c, fake) {
      return {FAKE_OPENAI_KEY: 'placeholder-not-a-key'};
    },
    // `codex exec` reports every hook run on stderr: "hook: <Event>" then "hook: <Event> <Status>".
    outcome(result) {
      const status = (event) => {
        const m = result.stderr.match(new RegExp(`^hook: ${event} (\\w+)\\s*$`, 'm'));
        return m ? m[1] : null;
      };
      return {
        promptBlocked: status('UserPromptSubmit') === 'Blocked',
        promptMessage: null, // exec output never shows a blocked prompt's message
        promptStatus: status('UserPromptSubmit'),
        toolStatus: status('PreToolUse'),
        hooksRan: /^hook: /m.test(result.stderr),
      };
    },
    modelRequests(fake) {
      return fake.requests.filter((r) => r.method === 'POST' && r.path.startsWith('/v1/responses'));
    },
    toolResult(requests) {
      for (const r of requests) {
        for (const item of r.body.input ?? []) {
          if (item?.type === 'function_call_output' && item.call_id === 'call_fake_1') {
            const text = textOf(item.output);
            return {error: /blocked/i.test(text), text};
          }
        }
      }
      return null;
    },
    // An allowing hook's output would follow the prompt as an extra message.
    hookChatter(request) {
      const input = request.body.input ?? [];
      const last = input[input.length - 1];
      const text = JSON.stringify(last?.content ?? null);
      return last?.role === 'user' && text.includes(PROMPT) ? null : JSON.stringify(input.slice(-2)).slice(0, 600);
    },
  },
};

function makeDirs(scratch, name) {
  fs.mkdirSync(scratch, {recursive: true});
  const root = fs.mkdtempSync(path.join(scratch, `${name}-`));
  const dirs = {
    root,
    home: path.join(root, 'home'),
    data: path.join(root, 'tarnwell'),
    claudeConfig: path.join(root, 'claude-config'),
    codexHome: path.join(root, 'codex-home'),
    work: path.join(root, 'work'),
    tmp: path.join(root, 'tmp'),
  };
  for (const d of Object.values(dirs)) fs.mkdirSync(d, {recursive: true, mode: 0o700});
  return dirs;
}

function caseEnv(opts, dirs) {
  const bin = path.join(opts.agents, 'node_modules', '.bin');
  return {
    // The npm Codex is a node script, so node must be on PATH.
    PATH: [bin, path.dirname(process.execPath), '/usr/local/bin', '/usr/bin', '/bin'].join(':'),
    HOME: dirs.home,
    TARNWELL_HOME: dirs.data,
    TARNWELL_BUNDLED_ENGINE: opts.engine,
    CLAUDE_CONFIG_DIR: dirs.claudeConfig,
    CODEX_HOME: dirs.codexHome,
    // Outside /tmp, so Codex does not warn about its home folder lying in the temporary folder.
    TMPDIR: dirs.tmp,
    LANG: 'C.UTF-8',
    // No update checks, telemetry or other requests that are not the model's.
    CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: '1',
    DISABLE_AUTOUPDATER: '1',
  };
}

// The hooks as `connect` wrote them: both events, each the engine's command for the agent.
function checkHookFiles(dirs) {
  const files = hookFiles(dirs);
  for (const [agent, file] of Object.entries(files)) {
    const settings = readJSON(file);
    check(settings, `connect wrote no ${file}`);
    // Codex drops the whole file when a timeout is not a whole number, and 10.0 is not one to it.
    check(!/"timeout"\s*:\s*-?\d+[.eE]/.test(fs.readFileSync(file, 'utf8')),
          `${file}: a hook timeout is not written as an integer`);
    for (const event of ['UserPromptSubmit', 'PreToolUse']) {
      const handlers = (settings.hooks?.[event] ?? []).flatMap((e) => e.hooks ?? []);
      const own = handlers.filter((h) => typeof h.command === 'string' &&
                                         h.command.endsWith(` hook --agent ${agent} --event ${event}`));
      check(own.length === 1, `${file} has no single ${event} hook for ${agent}:\n${JSON.stringify(settings)}`);
    }
  }
}

// "activity.json": which events the engine recorded for the agent, and which of them it allowed.
function recordedEvents(dirs, agent, since, until) {
  const activity = readJSON(path.join(dirs.data, 'activity.json')) ?? {};
  const pick = (key) => {
    const events = activity[key]?.[agent] ?? {};
    for (const [event, t] of Object.entries(events)) {
      check(typeof t === 'number' && t >= since - 1 && t <= until + 1,
            `activity.json ${key}.${agent}.${event} = ${t} is not the time of this run`);
    }
    return Object.keys(events).sort().join(',');
  };
  return {seen: pick('agentEvents'), allowed: pick('agentAllowedEvents')};
}

function expectedEvents(c) {
  const seen = [];
  const allowed = [];
  for (const [event, outcome] of [['UserPromptSubmit', c.prompt], ['PreToolUse', c.tool]]) {
    if (outcome === 'blocked' || outcome === 'allowed') seen.push(event);
    if (outcome === 'allowed') allowed.push(event);
  }
  return {seen: seen.sort().join(','), allowed: allowed.sort().join(',')};
}

// A JSON-RPC session with `codex app-server` (the interface the Codex clients use), for what only
// Codex itself can answer: which hooks it reads from hooks.json, their trust, and trusting them.
async function codexAppServer(env, cwd) {
  const child = spawn('timeout', ['-k', '5', String(AGENT_TIME_LIMIT), 'codex', 'app-server'],
                      {env, cwd, stdio: ['pipe', 'pipe', 'ignore']});
  const pending = new Map();
  let buffer = '';
  let nextId = 1;
  child.stdout.setEncoding('utf8').on('data', (d) => {
    buffer += d;
    for (let at = buffer.indexOf('\n'); at >= 0; at = buffer.indexOf('\n')) {
      const line = buffer.slice(0, at);
      buffer = buffer.slice(at + 1);
      let message;
      try {
        message = JSON.parse(line);
      } catch {
        continue;
      }
      pending.get(message.id)?.(message);
      pending.delete(message.id);
    }
  });
  const exited = new Promise((resolve) => child.on('close', resolve));
  const call = (method, params) => Promise.race([
    new Promise((resolve, reject) => {
      const id = nextId++;
      pending.set(id, (m) => (m.error ? reject(new CaseFailure(`codex app-server ${method}: ${JSON.stringify(m.error)}`))
                                      : resolve(m.result)));
      child.stdin.write(JSON.stringify({id, method, params}) + '\n');
    }),
    exited.then(() => { throw new CaseFailure(`codex app-server ended during ${method}`); }),
  ]);
  await call('initialize', {clientInfo: {name: 'tarnwell-e2e', version: '1'}});
  child.stdin.write(JSON.stringify({method: 'initialized'}) + '\n');
  return {
    // The hooks Codex reads for a session in cwd, and its warnings about the hook files.
    async hooks() {
      const [entry] = (await call('hooks/list', {cwds: [cwd]})).data;
      return {hooks: entry.hooks, warnings: entry.warnings};
    },
    // Stores the user's trust for the hooks that pass the filter, as the /hooks review does.
    async trust(filter) {
      const value = {};
      for (const h of (await this.hooks()).hooks.filter(filter)) value[h.key] = {trusted_hash: h.currentHash};
      await call('config/batchWrite', {edits: [{keyPath: 'hooks.state', mergeStrategy: 'upsert', value}]});
    },
    close() {
      child.stdin.end();
      child.kill();
      return exited;
    },
  };
}

const isOwnCodexHook = (h) => / hook --agent codex --event \w+$/.test(h.command ?? '');

function hookFiles(dirs) {
  return {
    claude: path.join(dirs.claudeConfig, 'settings.json'),
    codex: path.join(dirs.codexHome, 'hooks.json'),
  };
}

async function doctor(ctx) {
  const result = await run(ctx.opts.engine, ['doctor', '--json'], {env: ctx.env, cwd: ctx.dirs.work});
  check(result.status === 0, `tarnwell doctor exited with ${result.status}`);
  return JSON.parse(result.stdout);
}

// Connect keeps the foreign key, and neither it nor the doctor calls Codex's hooks installed.
async function checkRefusedConnect(results, ctx) {
  check(results?.claude?.success === true, `claude did not connect: ${JSON.stringify(results)}`);
  const refusal = /Codex ignores every hook in (hooks\.json|it) because it refuses the top-level key “owner”/;
  check(results?.codex?.success === false && refusal.test(results.codex.error ?? ''),
        `connect does not report that Codex refuses hooks.json: ${JSON.stringify(results?.codex)}`);
  const settings = readJSON(ctx.files.codex);
  check(settings?.owner === 'dotfiles-sync', 'connect dropped the foreign key');
  const codex = (await doctor(ctx)).agents.codex;
  check(codex.installed === false && codex.hooksEnabled === false && refusal.test(codex.hooksDisabledReason ?? ''),
        `the doctor does not say the Codex hooks are not in force: ${JSON.stringify(codex)}`);
  const server = await codexAppServer(ctx.env, ctx.dirs.work);
  try {
    const {hooks, warnings} = await server.hooks();
    check(hooks.length === 0 && warnings.some((w) => /unknown field `owner`/.test(w)),
          `codex reads the file after all: ${JSON.stringify({hooks, warnings})}`);
  } finally {
    await server.close();
  }
}

// With our hooks outdated and another tool's hooks after them, everything trusted: reconnect, then
// trust what the reconnect changed (ours) and nothing else. Every hook must then be trusted.
async function reconnectUnderTrust(ctx) {
  const settings = readJSON(ctx.files.codex);
  for (const event of ['UserPromptSubmit', 'PreToolUse']) {
    const [ours] = settings.hooks[event];
    check(ours.hooks.some((h) => isOwnCodexHook(h)), `our ${event} entry is not first`);
    ours.hooks[0].timeout = 20;
    const marker = path.join(ctx.dirs.root, `foreign-${event}.txt`);
    settings.hooks[event].push({hooks: [{type: 'command', command: `touch ${marker}`, timeout: 10}]});
  }
  fs.writeFileSync(ctx.files.codex, JSON.stringify(settings, null, 2) + '\n');
  const server = await codexAppServer(ctx.env, ctx.dirs.work);
  try {
    await server.trust(() => true);
    const reconnected = await run(ctx.opts.engine, ['connect', '--agents', 'codex'], {env: ctx.env, cwd: ctx.dirs.work});
    check(reconnected.status === 0 && JSON.parse(reconnected.stdout).connectionResults?.codex?.success === true,
          `the reconnect failed:\n${reconnected.stdout}${reconnected.stderr}`);
    ctx.report.push(`hooks.json after the reconnect:\n${fs.readFileSync(ctx.files.codex, 'utf8')}`);
    await server.trust(isOwnCodexHook);
    const {hooks} = await server.hooks();
    check(hooks.length === 4, `codex reads ${hooks.length} hooks, not 4`);
    const untrusted = hooks.filter((h) => h.trustStatus !== 'trusted').map((h) => `${h.command}: ${h.trustStatus}`);
    check(untrusted.length === 0, `after the reconnect these hooks lost their trust:\n${untrusted.join('\n')}`);
  } finally {
    await server.close();
  }
}

function checkForeignHooksRan(ctx) {
  for (const event of ['UserPromptSubmit', 'PreToolUse']) {
    check(fs.existsSync(path.join(ctx.dirs.root, `foreign-${event}.txt`)), `the other tool's ${event} hook did not run`);
  }
}

// Each case changes the connected hooks.json; Codex's verdict (does it read our hooks?) must match
// the doctor's (are the Codex hooks in force?), and a refusal must name what Codex refuses.
const REFUSAL_RULES = [
  {name: 'unchanged', change: (s) => s},
  {name: 'top-level key', change: (s) => ({owner: 'x', ...s}), names: /top-level key “owner”/},
  {name: 'description text', change: (s) => ({description: 'mine', ...s})},
  {name: 'description number', change: (s) => ({description: 5, ...s}), names: /“description” that is not text/},
  {name: 'event object', change: (s) => addEvent(s, 'Stop', {}), names: /“Stop”, which is not a list/},
  {name: 'event null', change: (s) => addEvent(s, 'SessionStart', null), names: /“SessionStart”, which is not a list/},
  {name: 'unknown event object', change: (s) => addEvent(s, 'Notification', {})},
  {name: 'entry number', change: (s) => addEvent(s, 'Stop', [1]), names: /entry of “Stop” that is not an object/},
  {name: 'entry without hooks', change: (s) => addEvent(s, 'Stop', [{}])},
  {name: 'entry hooks null', change: (s) => addEvent(s, 'Stop', [{hooks: null}]), names: /“hooks” is not a list/},
  {name: 'entry matcher number', change: (s) => addEvent(s, 'Stop', [{hooks: [], matcher: 1}]),
   names: /“matcher” is not text/},
  {name: 'entry other key', change: (s) => addEvent(s, 'Stop', [{hooks: [], note: 1}])},
  {name: 'handler text', change: (s) => addEvent(s, 'Stop', [{hooks: ['x']}]), names: /hook of “Stop” that is not an object/},
  {name: 'handler type http', change: (s) => addEvent(s, 'Stop', [{hooks: [{type: 'http', url: 'u'}]}]),
   names: /“type” is not one Codex knows/},
  {name: 'handler without command', change: (s) => addEvent(s, 'Stop', [{hooks: [{type: 'command'}]}]),
   names: /command hook of “Stop” without “command”/},
  {name: 'prompt handler', change: (s) => addEvent(s, 'Stop', [{hooks: [{type: 'prompt', prompt: 'p'}]}])},
  {name: 'handler other key', change: (s) => addEvent(s, 'Stop', [{hooks: [{type: 'command', command: 'x', note: 1}]}])},
  {name: 'timeout decimal', change: (s) => addForeign(s, '10.5'), names: /“timeout” 10\.5 of a hook of “PreToolUse”/},
  {name: 'timeout point zero', change: (s) => addForeign(s, '10.0'), names: /“timeout” 10\.0/},
  {name: 'timeout negative', change: (s) => addForeign(s, '-1'), names: /“timeout” -1/},
  {name: 'timeout text', change: (s) => addForeign(s, '"10"'), names: /“timeout” "10"/},
  {name: 'timeout null', change: (s) => addForeign(s, 'null')},
  {name: 'timeout zero', change: (s) => addForeign(s, '0')},
];

function addEvent(settings, event, value) {
  return {...settings, hooks: {...settings.hooks, [event]: value}};
}

// Another tool's PreToolUse hook after ours, with its timeout written exactly as given.
function addForeign(settings, timeout) {
  const hooks = structuredClone(settings.hooks);
  hooks.PreToolUse.push({hooks: [{type: 'command', command: 'true', timeout: '@TIMEOUT@'}]});
  return {...settings, hooks, '@raw': (text) => text.replace('"@TIMEOUT@"', timeout)};
}

async function compareRefusalRules(ctx) {
  const connected = readJSON(ctx.files.codex);
  // No agent on the doctor's PATH: it then runs no probes, which this comparison does not need.
  const doctorEnv = {...ctx.env, PATH: '/usr/bin:/bin'};
  const server = await codexAppServer(ctx.env, ctx.dirs.work);
  const mismatches = [];
  try {
    for (const rule of REFUSAL_RULES) {
      const {'@raw': raw = (t) => t, ...settings} = rule.change(structuredClone(connected));
      fs.writeFileSync(ctx.files.codex, raw(JSON.stringify(settings, null, 2)) + '\n');
      const {hooks, warnings} = await server.hooks();
      const codexReads = hooks.some(isOwnCodexHook);
      const report = (await doctor({...ctx, env: doctorEnv})).agents.codex;
      const weSayRead = report.installed === true && report.hooksEnabled !== false;
      const line = `${rule.name}: codex ${codexReads ? 'reads' : 'refuses'} the file ${JSON.stringify(warnings)}, ` +
                   `the doctor says ${weSayRead ? 'in force' : `not in force: ${report.hooksDisabledReason}`}`;
      ctx.report.push(line);
      if (codexReads !== weSayRead || codexReads !== !rule.names) {
        mismatches.push(line);
      } else if (rule.names && !rule.names.test(report.hooksDisabledReason ?? '')) {
        mismatches.push(`${rule.name}: the reason does not name what Codex refuses: ${report.hooksDisabledReason}`);
      }
    }
  } finally {
    await server.close();
  }
  check(mismatches.length === 0, `the engine and Codex disagree:\n${mismatches.join('\n')}`);
}

// The definitions of hooks.json's parts in the schema that the pinned Codex prints
// (`codex app-server generate-json-schema`): ConfiguredHookHandler, one variant per handler kind;
// ConfiguredHookMatcherGroup, an entry of an event; ManagedHooksRequirements, the events.
async function codexSchema(ctx) {
  const out = path.join(ctx.dirs.tmp, 'schema');
  const result = await run('codex', ['app-server', 'generate-json-schema', '--out', out],
                           {env: ctx.env, cwd: ctx.dirs.work});
  check(result.status === 0, `codex app-server generate-json-schema exited with ${result.status}:\n${result.stderr}`);
  const defs = readJSON(path.join(out, 'codex_app_server_protocol.v2.schemas.json'))?.definitions ?? {};
  for (const name of ['ConfiguredHookHandler', 'ConfiguredHookMatcherGroup', 'ManagedHooksRequirements']) {
    check(defs[name], `the schema Codex prints has no definition ${name}`);
  }
  return defs;
}

// Where hooks.json spells a field otherwise than the app-server's schema: the file names the time
// limit "timeout" (the schema "timeoutSec") and also takes "command_windows" for "commandWindows".
// Shapes are made under the schema's name too, so Codex starting to read it shows up here.
const FILE_SPELLINGS = {timeoutSec: ['timeout'], commandWindows: ['commandWindows', 'command_windows']};
const spellings = (name) => [...new Set([name, ...(FILE_SPELLINGS[name] ?? [])])];

// What a property of the schema allows: its JSON kinds, enumeration, least value and items.
function allowedBy(schema, defs) {
  const allowed = {kinds: new Set(), enumeration: null, minimum: undefined, items: null};
  const visit = (s) => {
    if (s.$ref) return visit(defs[s.$ref.replace('#/definitions/', '')]);
    for (const alternative of [...(s.anyOf ?? []), ...(s.oneOf ?? [])]) visit(alternative);
    for (const kind of [s.type ?? []].flat()) allowed.kinds.add(kind);
    if (s.enum) allowed.enumeration = [...(allowed.enumeration ?? []), ...s.enum];
    if (s.minimum !== undefined) allowed.minimum = s.minimum;
    if (s.items) allowed.items = s.items;
  };
  visit(schema);
  return allowed;
}

const SAMPLES = {string: 'x', integer: 5, boolean: true, object: {}, array: [], null: null};

function validValues(allowed) {
  return [...allowed.kinds].map((kind) => {
    check(kind in SAMPLES, `the schema allows a JSON kind this test has no sample of: ${kind}`);
    return kind === 'string' && allowed.enumeration ? allowed.enumeration[0] : SAMPLES[kind];
  });
}

// A value of every JSON kind the schema does not allow, a fraction and a negative number where it
// wants a whole number at least 0, a word outside an enumeration, and a list with an item of the
// wrong kind.
function wrongValues(allowed, defs) {
  const wrong = Object.entries(SAMPLES)
                  .filter(([kind]) => !allowed.kinds.has(kind) && !(kind === 'integer' && allowed.kinds.has('number')))
                  .map(([, value]) => value);
  if (allowed.kinds.has('integer')) {
    wrong.push(1.5);
    if (allowed.minimum >= 0) wrong.push(-1);
  }
  if (allowed.enumeration) {
    // Codex's reader also takes a word of an enumeration as an object of that one key with null
    // beside it; anything else in that object, or a second key, is refused.
    wrong.push('not-a-variant', {[allowed.enumeration[0]]: null}, {[allowed.enumeration[0]]: 1},
               Object.fromEntries(allowed.enumeration.map((word) => [word, null])));
  }
  if (allowed.kinds.has('array') && allowed.items) wrong.push([wrongValues(allowedBy(allowed.items, defs), defs)[0]]);
  return wrong;
}

// The shapes of one object of the schema: the values it allows and those it does not for every
// property (under each of its file spellings), the object without each required property, with a
// key the schema does not name, and with a property under two spellings. `place` puts the object
// into the connected hooks.json; `mention` is what the engine's reason must name on a refusal.
function objectShapes(label, schema, base, defs, place, mention) {
  const shapes = [{name: `${label}: as the schema requires it`, settings: place(base)}];
  const variant = (name, value) => {
    const object = structuredClone(base);
    for (const spelling of spellings(name)) delete object[spelling];
    return Object.assign(object, value);
  };
  for (const [name, property] of Object.entries(schema.properties ?? {})) {
    const allowed = allowedBy(property, defs);
    for (const spelling of spellings(name)) {
      for (const value of [...validValues(allowed), ...wrongValues(allowed, defs)]) {
        shapes.push({name: `${label}: ${spelling} = ${JSON.stringify(value)}`,
                     settings: place(variant(name, {[spelling]: value})), mention: mention(spelling, value)});
      }
    }
    if (spellings(name).length > 1) {
      const both = Object.fromEntries(spellings(name).map((spelling) => [spelling, validValues(allowed)[0]]));
      shapes.push({name: `${label}: ${Object.keys(both).join(' and ')}`, settings: place(variant(name, both)),
                   mention: `“${spellings(name).at(-1)}”`});
    }
    if ((schema.required ?? []).includes(name)) {
      shapes.push({name: `${label}: without ${name}`, settings: place(variant(name, {})), mention: name});
    }
  }
  shapes.push({name: `${label}: with a key the schema does not name`,
               settings: place({...base, 'x-unnamed-key': {}})});
  return shapes;
}

function schemaShapes(defs, connected) {
  const withHooks = (change) => {
    const settings = structuredClone(connected);
    change(settings.hooks);
    return settings;
  };
  // Handlers and entries go into an event of their own, so that our entries stay as they are.
  const inEntry = (group) => withHooks((hooks) => (hooks.Stop = [group]));
  const quoted = (name) => `“${name}”`;
  const shapes = [];
  for (const handler of defs.ConfiguredHookHandler.oneOf) {
    const kind = handler.properties.type.enum[0];
    const base = {type: kind};
    for (const name of handler.required ?? []) {
      base[name] ??= validValues(allowedBy(handler.properties[name], defs))[0];
    }
    shapes.push(...objectShapes(`${kind} hook`, handler, base, defs, (h) => inEntry({hooks: [h]}), quoted));
  }
  const group = defs.ConfiguredHookMatcherGroup;
  // A wrong item in an entry's "hooks" is a hook that is not an object.
  shapes.push(...objectShapes('entry', group, {hooks: []}, defs, inEntry,
                              (name, value) => (Array.isArray(value) ? quoted('Stop') : quoted(name))));
  const events = defs.ManagedHooksRequirements;
  shapes.push(...objectShapes('events', events, connected.hooks, defs, (hooks) => ({...connected, hooks}), quoted));
  return shapes;
}

// Codex's verdict on each generated hooks.json (does it read our hooks?) must equal the doctor's
// (no refusal, no error; installed exactly when Codex reads both of ours), and a refusal must name
// what it refuses.
async function compareSchemaShapes(ctx) {
  const defs = await codexSchema(ctx);
  const connected = readJSON(ctx.files.codex);
  const shapes = schemaShapes(defs, connected);
  const doctorEnv = {...ctx.env, PATH: '/usr/bin:/bin'};
  const server = await codexAppServer(ctx.env, ctx.dirs.work);
  const mismatches = [];
  let refused = 0;
  try {
    for (const shape of shapes) {
      fs.writeFileSync(ctx.files.codex, JSON.stringify(shape.settings, null, 2) + '\n');
      const [{hooks, warnings}, {agents: {codex: report}}] =
        await Promise.all([server.hooks(), doctor({...ctx, env: doctorEnv})]);
      const ours = hooks.filter(isOwnCodexHook).length;
      const reason = report.hooksDisabledReason ?? report.error;
      const weSayRead = !('error' in report) && report.hooksEnabled !== false;
      const line = `${shape.name}: codex reads ${ours} of our hooks ${JSON.stringify(warnings)}, the doctor says ` +
                   `${weSayRead ? 'read' : `not read: ${reason}`}, installed ${report.installed}`;
      ctx.report.push(line);
      if (ours === 0) refused++;
      if ((ours > 0) !== weSayRead || report.installed !== (ours === 2)) {
        mismatches.push(line);
      } else if (ours === 0 && report.hooksDisabledReason && !report.hooksDisabledReason.includes(shape.mention)) {
        mismatches.push(`${shape.name}: the reason does not name ${shape.mention}: ${report.hooksDisabledReason}`);
      }
    }
  } finally {
    await server.close();
  }
  check(mismatches.length === 0,
        `the engine and Codex disagree on ${mismatches.length} of ${shapes.length} shapes:\n${mismatches.join('\n')}`);
  return `${shapes.length} shapes from Codex's schema, ${refused} refused by Codex, all agreeing`;
}

async function runCase(c, opts) {
  const agent = AGENTS[c.agent];
  const dirs = makeDirs(opts.scratch, c.name);
  const env = caseEnv(opts, dirs);
  const marker = path.join(dirs.work, 'tool-ran.txt');
  let fake = null;
  const report = [];
  // What the case's own steps get: before (ahead of connect), connected (in place of the usual
  // check of the connect results), prepare (before the turn), run (in place of the turn), after.
  const ctx = {opts, dirs, env, report, files: hookFiles(dirs)};
  try {
    writeSchedule(dirs.data, 'open');
    await c.before?.(ctx);
    const connectStart = Date.now();
    const connected = await run(opts.engine, ['connect', '--agents', 'claude', 'codex'], {env, cwd: dirs.work});
    report.push(`connect: exit ${connected.status}\n${connected.stdout}${connected.stderr}`);
    check(connected.status === 0, `tarnwell connect exited with ${connected.status}`);
    let results;
    try {
      results = JSON.parse(connected.stdout).connectionResults;
    } catch {
      throw new CaseFailure('tarnwell connect printed no JSON object');
    }
    if (c.connected) {
      await c.connected(results, ctx);
    } else {
      check(results?.claude?.success === true && results?.codex?.success === true,
            `tarnwell connect did not connect both agents: ${JSON.stringify(results)}`);
    }
    checkHookFiles(dirs);
    if (c.run) {
      const note = await c.run(ctx);
      fs.rmSync(dirs.root, {recursive: true, force: true});
      return {ok: true, timing: `${((Date.now() - connectStart) / 1000).toFixed(1)} s${note ? `; ${note}` : ''}`};
    }
    writeSchedule(dirs.data, c.schedule);

    if (c.fakeModel) {
      fake = await agent.startFake({
        command: `echo tool-ran > ${marker}`,
        beforeToolCall: c.atModel ? () => writeSchedule(dirs.data, c.atModel) : null,
      });
      agent.configure(c, dirs, fake);
    }
    await c.prepare?.(ctx);

    const since = Date.now() / 1000;
    const result = await run(c.agent, agent.args(c), {env: {...env, ...agent.env(c, fake)}, cwd: dirs.work});
    const until = Date.now() / 1000;
    const timing = `connect ${((since * 1000 - connectStart) / 1000).toFixed(1)} s, ${c.agent} ${(until - since).toFixed(1)} s`;
    report.push(`${c.agent}: exit ${result.status}\nstdout:\n${result.stdout}\nstderr:\n${result.stderr}`);
    // Both agents end a turn with status 0 whether a hook blocked or not.
    check(result.status === 0, `${c.agent} exited with ${result.status}`);
    const outcome = agent.outcome(result);
    const requests = fake ? agent.modelRequests(fake) : [];
    if (fake) {
      report.push(`model requests: ${requests.length}`);
    }

    // The prompt.
    if (c.prompt === 'blocked') {
      check(outcome.promptBlocked, 'the prompt was not blocked');
      if (outcome.promptMessage !== null) {
        check(BLOCK_MESSAGES[c.schedule].test(outcome.promptMessage),
              `the blocked prompt does not show the engine's message: ${outcome.promptMessage}`);
      }
      check(requests.length === 0, 'the blocked prompt still reached the model');
    } else {
      check(!outcome.promptBlocked, 'the prompt was blocked');
      check(!fake || requests.length > 0, 'the prompt never reached the model');
    }
    if (c.prompt === 'allowed' && requests.length > 0) {
      const chatter = agent.hookChatter(requests[0]);
      check(chatter === null, `the allowing hook added text to the conversation:\n${chatter}`);
    }
    if (outcome.promptStatus !== undefined && c.prompt !== 'skipped') {
      check(outcome.promptStatus === (c.prompt === 'blocked' ? 'Blocked' : 'Completed'),
            `codex reports the prompt hook as ${outcome.promptStatus}`);
    }

    // The tool call and its side effect.
    const toolRan = fs.existsSync(marker);
    if (c.tool === 'blocked') {
      check(!toolRan, 'the blocked tool call still ran (its marker file exists)');
      const toolResult = agent.toolResult(requests);
      check(toolResult, 'the model never got a result for its tool call');
      check(toolResult.error && BLOCK_MESSAGES[c.atModel ?? c.schedule].test(toolResult.text),
            `the tool result does not carry the engine's message: ${toolResult.text}`);
      if (outcome.toolStatus !== undefined) check(outcome.toolStatus === 'Blocked', 'codex did not report the tool hook as Blocked');
      if (c.agent === 'claude') check(outcome.toolDenied, 'claude lists no denied tool call');
    } else if (c.tool === 'allowed' || c.tool === 'skipped') {
      check(toolRan, 'the tool call did not run (no marker file)');
      const toolResult = agent.toolResult(requests);
      check(toolResult && !toolResult.error, `the tool call failed: ${toolResult?.text}`);
      if (outcome.toolStatus !== undefined && c.tool === 'allowed') {
        check(outcome.toolStatus === 'Completed', `codex reports the tool hook as ${outcome.toolStatus}`);
      }
    } else {
      check(!toolRan, 'a tool ran although the prompt was blocked');
    }
    if (c.tool === 'skipped') {
      check(outcome.hooksRan === false, 'codex ran hooks that nobody trusted');
    }

    // What the engine recorded.
    const got = recordedEvents(dirs, c.agent, since, until);
    const want = expectedEvents(c);
    check(got.seen === want.seen, `activity.json agentEvents.${c.agent}: got [${got.seen}], want [${want.seen}]`);
    check(got.allowed === want.allowed,
          `activity.json agentAllowedEvents.${c.agent}: got [${got.allowed}], want [${want.allowed}]`);
    const other = c.agent === 'claude' ? 'codex' : 'claude';
    check(recordedEvents(dirs, other, since, until).seen === '', `activity.json has events of ${other}`);
    await c.after?.(ctx);

    fs.rmSync(dirs.root, {recursive: true, force: true});
    return {ok: true, timing};
  } catch (err) {
    if (!(err instanceof CaseFailure)) throw err;
    const activity = fs.existsSync(path.join(dirs.data, 'activity.json'))
                       ? fs.readFileSync(path.join(dirs.data, 'activity.json'), 'utf8')
                       : '(none)\n';
    return {ok: false, why: err.message,
            details: `${report.join('\n')}\nactivity.json:\n${activity}(files kept in ${dirs.root})`};
  } finally {
    if (fake) await fake.close();
  }
}

function parseArgs(argv) {
  const opts = {names: []};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--engine' || a === '--agents' || a === '--scratch') {
      opts[a.slice(2)] = path.resolve(argv[++i] ?? '');
    } else if (a === '--list') {
      opts.list = true;
    } else {
      opts.names.push(a);
    }
  }
  return opts;
}

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  if (opts.list) {
    for (const c of CASES) console.log(c.name);
    return 0;
  }
  for (const key of ['engine', 'agents', 'scratch']) {
    if (!opts[key]) {
      console.error(`usage: node e2e.mjs --engine <tarnwell> --agents <folder> --scratch <folder> <case>...|all`);
      return 2;
    }
  }
  const chosen = opts.names.includes('all') ? CASES : opts.names.map((n) => CASES.find((c) => c.name === n));
  if (chosen.length === 0 || chosen.some((c) => !c)) {
    console.error(`unknown case; known: ${CASES.map((c) => c.name).join(', ')}`);
    return 2;
  }
  let failed = 0;
  for (const c of chosen) {
    const started = Date.now();
    const r = await runCase(c, opts);
    const secs = ((Date.now() - started) / 1000).toFixed(1);
    if (r.ok) {
      console.log(`PASS ${c.name} (${secs} s: ${r.timing})`);
    } else {
      failed++;
      console.log(`FAIL ${c.name} (${secs} s): ${r.why}\n${r.details}`);
    }
  }
  console.log(`${chosen.length - failed} passed, ${failed} failed`);
  return failed ? 1 : 0;
}

process.exitCode = await main();
