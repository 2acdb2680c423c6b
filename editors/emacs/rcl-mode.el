;;; rcl-mode.el --- Major mode for RCL run-time control files  -*- lexical-binding: t; -*-

;; Version: 1.4
;; Keywords: languages
;; Package-Requires: ((emacs "26.1"))
;; SPDX-License-Identifier: MIT

;;; Commentary:

;; RCL files say which contracts a program checks while it runs; veltc
;; compiles them.  This mode highlights an RCL file as veltc reads it: the
;; statement keywords and all/none/on/off in any case, names, literal strings,
;; numbers, the colon, and as an error whatever veltc rejects while reading
;; (a "--" remark, a lone symbol, a name, literal or number that is too long,
;; a literal string that is never closed).  \\[compile] runs veltc on the
;; file, and the compilation buffer jumps to each diagnostic.
;;
;; As you type: with eglot, M-x eglot (or `eglot-ensure' in `rcl-mode-hook')
;; starts rcl-language-server, for every error of the file, quick fixes,
;; completion, hover and formatting.  Without it, `flymake-mode' checks the
;; buffer with "veltc --check" (`rcl-flymake').

;;; Code:

(require 'compile)
(require 'flymake)

(defgroup rcl nil
  "RCL run-time control files."
  :group 'languages)

(defface rcl-number-face '((t :inherit font-lock-constant-face))
  "Face for numbers in RCL files.")

(defface rcl-colon-face '((t :inherit font-lock-builtin-face))
  "Face for the colon after a statement keyword.")

(defface rcl-error-face '((t :inherit error))
  "Face for text that veltc rejects while reading an RCL file.")

(defconst rcl-statement-keywords
  '("precondition" "postcondition" "invariant" "loop_invariant" "loop_variant"
    "debug" "debug_key" "check" "trace" "threshold" "max_handles" "cache_size"
    "collect" "sys_val_chk")
  "The keywords that begin a statement.")

(defconst rcl-value-keywords '("all" "none" "on" "off")
  "The keywords that stand for a value.")

(defconst rcl-max-length 63
  "The most characters of an identifier or a literal string.")

(defconst rcl-max-digits 15
  "The most digits of a number.")

(defvar rcl-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; A literal string has no escapes; commas and semicolons separate tokens.
    (modify-syntax-entry ?\" "\"" table)
    (modify-syntax-entry ?\\ "." table)
    (modify-syntax-entry ?_ "_" table)
    (modify-syntax-entry ?, " " table)
    (modify-syntax-entry ?\; " " table)
    table)
  "Syntax table of `rcl-mode'.")

(defun rcl--identifier-face (text)
  "Return the face of the identifier TEXT: keyword, value, name or error."
  (let ((word (downcase text)))
    (cond ((> (length word) rcl-max-length) 'rcl-error-face)
          ((member word rcl-statement-keywords) 'font-lock-keyword-face)
          ((member word rcl-value-keywords) 'font-lock-constant-face)
          (t 'font-lock-variable-name-face))))

(defun rcl--match-bad-literal (limit)
  "Find the next literal string before LIMIT that is too long or never closed.
Set the match data to it, quotes included, and return non-nil; else nil."
  (let (found)
    (while (and (not found) (search-forward "\"" limit t))
      (let ((start (1- (point))))
        ;; A quote inside a literal string is its closing quote.
        (unless (nth 3 (save-excursion (syntax-ppss start)))
          (skip-chars-forward "^\"")
          (let ((end (point)))
            (if (or (> (- end start 1) rcl-max-length) (eobp))
                (progn
                  (goto-char (min (1+ end) (point-max)))
                  (set-match-data (list start (point)))
                  (setq found t))
              (forward-char 1))))))
    found))

;; An identifier is found from its first letter on, as veltc reads it, so that
;; "12abc" is a number and then a name; an earlier rule wins over a later one.
(defconst rcl-font-lock-keywords
  '(;; RCL has no comments: a remark is an error from its first "-" on.
    ("--.*" . 'rcl-error-face)
    ("[A-Za-z][A-Za-z0-9_]*" (0 (rcl--identifier-face (match-string 0))))
    ("[0-9]+" (0 (if (> (- (match-end 0) (match-beginning 0)) rcl-max-digits)
                     'rcl-error-face
                   'rcl-number-face)))
    (":" . 'rcl-colon-face)
    ("[]!#$%&'()*+./<=>?@[\\^_`{|}~\177-]" . 'rcl-error-face)
    (rcl--match-bad-literal (0 'rcl-error-face t)))
  "Highlighting of `rcl-mode'.")

;; veltc --diagnostics=gnu: "PATH:LINE:COLUMN: error: TEXT", also warning and
;; note, and "PATH: error: TEXT" for a file it cannot open or write.
(add-to-list 'compilation-error-regexp-alist-alist
             '(veltc "^\\([^:\n]+\\):\\(?:\\([0-9]+\\):\\([0-9]+\\):\\)? \
\\(?:error\\|\\(warning\\)\\|\\(note\\)\\): "
                     1 2 3 (4 . 5)))
(add-to-list 'compilation-error-regexp-alist 'veltc)

;; The language server for eglot, when eglot is loaded.
(defvar eglot-server-programs)
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(rcl-mode "rcl-language-server")))

(defcustom rcl-veltc-program "veltc"
  "The veltc that `rcl-flymake' runs."
  :type 'string)

(defvar-local rcl--flymake-process nil
  "The veltc of the current check of this buffer, while it runs.")

(defun rcl--flymake-diagnostics (source output)
  "Return flymake's diagnostics on SOURCE from veltc's OUTPUT.
OUTPUT holds lines \"PATH:LINE:COLUMN: TYPE: TEXT\", COLUMN counting bytes."
  (let (diagnostics)
    (with-temp-buffer
      (insert output)
      (goto-char (point-min))
      (while (re-search-forward
              "^[^\n]*?:\\([0-9]+\\):\\([0-9]+\\): \\(error\\|warning\\|note\\): \\(.*\\)$"
              nil t)
        (let ((line (string-to-number (match-string 1)))
              (column (string-to-number (match-string 2)))
              (type (match-string 3))
              (text (match-string 4)))
          (with-current-buffer source
            (save-excursion
              (save-restriction
                (widen)
                (goto-char (point-min))
                (forward-line (1- line))
                (let* ((start (or (byte-to-position
                                   (+ (position-bytes (point)) (1- column)))
                                  (point)))
                       (start (min start (line-end-position)))
                       (end (save-excursion
                              (goto-char start)
                              (skip-chars-forward "^ \t\n:")
                              (max (point) (min (1+ start) (point-max))))))
                  (push (flymake-make-diagnostic
                         source start end
                         (pcase type
                           ("error" :error) ("warning" :warning) (_ :note))
                         text)
                        diagnostics))))))))
    (nreverse diagnostics)))

(defun rcl-flymake (report-fn &rest _args)
  "Flymake backend: check the buffer with \"veltc --check\", call REPORT-FN.
The text goes to veltc through a temporary file, so that an unsaved buffer is
checked as it is; veltc writes no RCB file."
  (unless (executable-find rcl-veltc-program)
    (error "Cannot find %s" rcl-veltc-program))
  (when (process-live-p rcl--flymake-process)
    (kill-process rcl--flymake-process))
  (let* ((source (current-buffer))
         (dir (make-temp-file "rcl-flymake" t))
         (file (expand-file-name
                (if buffer-file-name (file-name-nondirectory buffer-file-name) "buffer.rcl")
                dir)))
    (save-restriction
      (widen)
      (let ((coding-system-for-write 'utf-8-unix))
        (write-region nil nil file nil 'silent)))
    (setq rcl--flymake-process
          (make-process
           :name "rcl-flymake" :noquery t :connection-type 'pipe
           :buffer (generate-new-buffer " *rcl-flymake*")
           :command (list rcl-veltc-program "--check" "--quiet" "--diagnostics=gnu"
                          (concat "--rcl=" file))
           :sentinel
           (lambda (process _event)
             (when (memq (process-status process) '(exit signal))
               (unwind-protect
                   (when (and (buffer-live-p source)
                              (eq process (buffer-local-value 'rcl--flymake-process source)))
                     (funcall report-fn
                              (rcl--flymake-diagnostics
                               source (with-current-buffer (process-buffer process)
                                        (buffer-string)))))
                 (kill-buffer (process-buffer process))
                 (delete-directory dir t))))))))

;;;###autoload
(define-derived-mode rcl-mode prog-mode "RCL"
  "Major mode for RCL run-time control files, the input of veltc.
\\[compile] compiles the file with veltc and jumps to its diagnostics."
  :syntax-table rcl-mode-syntax-table
  (setq-local font-lock-defaults '(rcl-font-lock-keywords nil t))
  (add-hook 'flymake-diagnostic-functions #'rcl-flymake nil t)
  (when buffer-file-name
    (setq-local compile-command
                (concat "veltc --batch --quiet --diagnostics=gnu --rcl="
                        (shell-quote-argument
                         (file-name-nondirectory buffer-file-name))))))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.rcl\\'" . rcl-mode))

(provide 'rcl-mode)

;;; rcl-mode.el ends here
