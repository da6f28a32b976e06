// The one kind of error the package throws: the library's negative
// OSTREL_ERROR_ code (ERRORS in layout.js) and a sentence for people.
export class OstrelError extends Error {
  constructor(code, message, options) {
    super(message, options);
    this.name = 'OstrelError';
    this.code = code;
  }
}
