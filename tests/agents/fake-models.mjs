// Small stand-ins for the two model services, enough for one agent turn: the first request of the
// main conversation is answered with a single shell tool call, every later one with a short text.
// They listen on the loopback interface only, on a port the system picks, and record what they get.
import http from 'node:http';

function sse(res, events) {
  res.writeHead(200, {'content-type': 'text/event-stream', 'cache-control': 'no-cache'});
  for (const [name, data] of events) {
    res.write(`event: ${name}\ndata: ${JSON.stringify(data)}\n\n`);
  }
  res.end();
}

function sendJSON(res, status, value) {
  const text = JSON.stringify(value);
  res.writeHead(status, {'content-type': 'application/json', 'content-length': Buffer.byteLength(text)});
  res.end(text);
}

// Starts a server whose handler gets (request record, response). Resolves to
// {url, requests, close()}; every request is recorded with its method, path and parsed body.
function startServer(handle) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      let body = null;
      try {
        body = text ? JSON.parse(text) : null;
      } catch {
        body = text;
      }
      const record = {method: req.method, path: req.url, body};
      requests.push(record);
      Promise.resolve()
        .then(() => handle(record, res))
        .catch((err) => {
          if (!res.headersSent) sendJSON(res, 500, {error: String(err)});
          else res.end();
        });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      resolve({
        url: `http://127.0.0.1:${port}`,
        requests,
        close: () =>
          new Promise((done) => {
            server.closeAllConnections?.();
            server.close(() => done());
          }),
      });
    });
  });
}

// Anthropic Messages API. `options.command` is the shell command of the tool call;
// `options.beforeToolCall` runs once, before the tool call is answered.
export function startFakeAnthropic(options) {
  let toolCallSent = false;
  return startServer(async (record, res) => {
    if (record.method !== 'POST' || !record.path.startsWith('/v1/messages')) {
      sendJSON(res, 404, {type: 'error', error: {type: 'not_found_error', message: 'not here'}});
      return;
    }
    const body = record.body || {};
    const tools = Array.isArray(body.tools) ? body.tools : [];
    const hasBash = tools.some((t) => t && t.name === 'Bash');
    const messages = Array.isArray(body.messages) ? body.messages : [];
    const hasResult = messages.some(
      (m) => Array.isArray(m.content) && m.content.some((c) => c && c.type === 'tool_result'));
    const model = body.model || 'fake-model';
    let content;
    let stopReason;
    if (hasBash && !hasResult && !toolCallSent) {
      toolCallSent = true;
      if (options.beforeToolCall) await options.beforeToolCall();
      content = {type: 'tool_use', id: 'toolu_fake_1', name: 'Bash',
                 input: {command: options.command, description: 'Write a marker file'}};
      stopReason = 'tool_use';
    } else {
      content = {type: 'text', text: 'All done.'};
      stopReason = 'end_turn';
    }
    const usage = {input_tokens: 10, output_tokens: 5};
    if (!body.stream) {
      sendJSON(res, 200, {id: 'msg_fake', type: 'message', role: 'assistant', model, content: [content],
                          stop_reason: stopReason, stop_sequence: null, usage});
      return;
    }
    const start = content.type === 'tool_use' ? {...content, input: {}} : {type: 'text', text: ''};
    const delta = content.type === 'tool_use'
                    ? {type: 'input_json_delta', partial_json: JSON.stringify(content.input)}
                    : {type: 'text_delta', text: content.text};
    sse(res, [
      ['message_start', {type: 'message_start',
                         message: {id: 'msg_fake', type: 'message', role: 'assistant', model, content: [],
                                   stop_reason: null, stop_sequence: null,
                                   usage: {input_tokens: 10, output_tokens: 1}}}],
      ['content_block_start', {type: 'content_block_start', index: 0, content_block: start}],
      ['content_block_delta', {type: 'content_block_delta', index: 0, delta}],
      ['content_block_stop', {type: 'content_block_stop', index: 0}],
      ['message_delta', {type: 'message_delta', delta: {stop_reason: stopReason, stop_sequence: null},
                         usage: {output_tokens: 5}}],
      ['message_stop', {type: 'message_stop'}],
    ]);
  });
}

// OpenAI Responses API, streamed. Same options as above.
export function startFakeOpenAI(options) {
  let toolCallSent = false;
  return startServer(async (record, res) => {
    if (record.method === 'GET' && record.path.startsWith('/v1/models')) {
      sendJSON(res, 200, {object: 'list', data: [], models: []});
      return;
    }
    if (record.method !== 'POST' || !record.path.startsWith('/v1/responses')) {
      sendJSON(res, 404, {error: {message: 'not here', type: 'not_found'}});
      return;
    }
    const body = record.body || {};
    const input = Array.isArray(body.input) ? body.input : [];
    const hasResult = input.some((i) => i && i.type === 'function_call_output');
    let item;
    if (!hasResult && !toolCallSent) {
      toolCallSent = true;
      if (options.beforeToolCall) await options.beforeToolCall();
      item = {type: 'function_call', id: 'fc_fake_1', call_id: 'call_fake_1', name: 'exec_command',
              arguments: JSON.stringify({cmd: options.command})};
    } else {
      item = {type: 'message', id: 'msg_fake_1', role: 'assistant', status: 'completed',
              content: [{type: 'output_text', text: 'All done.', annotations: []}]};
    }
    const response = {id: 'resp_fake', object: 'response', status: 'in_progress', model: body.model, output: []};
    sse(res, [
      ['response.created', {type: 'response.created', response}],
      ['response.output_item.added', {type: 'response.output_item.added', output_index: 0, item}],
      ['response.output_item.done', {type: 'response.output_item.done', output_index: 0, item}],
      ['response.completed', {type: 'response.completed',
                              response: {...response, status: 'completed', output: [item],
                                         usage: {input_tokens: 10, input_tokens_details: {cached_tokens: 0},
                                                 output_tokens: 5, output_tokens_details: {reasoning_tokens: 0},
                                                 total_tokens: 15}}}],
    ]);
  });
}
