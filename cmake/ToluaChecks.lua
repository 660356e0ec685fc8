-- Run by tolua++ (its -L option) before it writes a package's glue, so that the glue
-- of every package treats what scripts hand it the same way. Scripts arrive by
-- download: nothing they pass may make native code read or write the wrong memory.
-- The helpers named here are Kestrel/src/script/BoundObjects.h, which
-- cmake/ToluaBindings.cmake includes into every generated file.
--
-- - `self` and every object argument must be a live object of the declared class or
--   of one derived from it, and a read-only (const) object answers only the
--   read-only methods; anything else raises a Lua error naming the class and the
--   function. A missing or nil object passed by value or reference is an error too;
--   one passed as a pointer is null (in the game's package only where the parameter
--   says so, see nilReadsAsNull).
-- - Numbers, texts and booleans are converted, never refused, in a function
--   registered once and in the last adapter an overload chain tries (a table reads as
--   0, nil as no text); the other adapters of a chain check every argument to choose,
--   as the runtime always did. Extra arguments are ignored.
-- - Objects reach the scripts through identity tables of ours, which scripts cannot
--   reach (BoundObjects.h). What a script's `new` makes is recorded as the script's,
--   and `delete` frees only what the scripts own. A field or a reference result keeps
--   the object it lies in alive (a field of a read-only object is read-only), and so
--   does a pointer result taken from an object the scripts own (a holder's node).
-- - No Lua error unwinds through an adapter holding a native value (BoundObjects.h, "a
--   bound call"): an adapter charges its text arguments first, converts and pushes
--   with the helpers that never raise, and ends with kestrel::endBoundCall, which
--   raises what they refused once every native value is gone.
-- - Every constructor, and every function listed in `factories` below, makes a native
--   object for the scripts at each call: its adapter reserves the object's charge
--   against the scripts' memory cap before anything is made (raising the cap's error
--   when refused), and files it under the object made, given back when the object
--   goes (BoundObjects.h, "native objects made for the scripts").
-- - A package's open function ends by sealing the classes it registered.

local rawOutput = output

-- The function or variable being written, and whether its plain arguments convert
-- rather than choose an overload.
local current = nil
local converting = false
-- What the push of the current function's results is.
local pushing = nil

local function qualifiedName(item)
    local parent = item.parent
    local class = parent and parent.lname
    if not item:inclass() or not class or class == '' then
        return item.lname or item.name
    end
    local _, _, static = strfind(item.mod or '', '^%s*(static)')
    local separator = (static or item.name == 'new') and '.' or ':'
    return class .. separator .. (item.lname or item.name)
end

-- Error texts name the class as well as the function.
function output_error_hook(format, name)
    return string.format(format, current and qualifiedName(current) or name)
end

function get_is_function(t)
    return _is_functions[t] or 'kestrel::isBoundObject'
end

function get_to_function(t)
    return _to_functions[t] or 'kestrel::toBoundObject'
end

function get_push_function(t)
    return _push_functions[t] or pushing or 'kestrel::pushBoundUserType'
end

-- Whether nil (or no argument) passes as a null pointer. The engine layer's
-- operations take null for their pointer arguments; the game's assume an object,
-- except where a parameter's name ends in "OrNil", its operation giving nil a meaning.
function nilReadsAsNull(declaration)
    if flags.n ~= 'game' then
        return true
    end
    return strfind(declaration.name or '', 'OrNil$') ~= nil
end

local declarationCheck = classDeclaration.outchecktype
function classDeclaration:outchecktype(narg)
    if self.dim ~= '' then
        return declarationCheck(self, narg)
    end
    if isbasic(self.type) then
        if converting then
            return '0'
        end
        return declarationCheck(self, narg)
    end
    local def = self.def ~= '' and 1 or 0
    local check = (self.ptr == '*' and nilReadsAsNull(self)) and 'kestrel::isBoundPointer' or 'kestrel::isBoundObject'
    return '!' .. check .. '(tolua_S,' .. narg .. ',"' .. self.type .. '",' .. def .. ',&tolua_err)'
end

-- A text argument declared as a C string reaches the native operation as a
-- kestrel::ScriptText: the C string itself (null for nil) where the operation takes
-- one, the empty text where it takes a native string (which null would abort).
local declaration = classDeclaration.builddeclaration
function classDeclaration:builddeclaration(narg, cplusplus)
    local line = declaration(self, narg, cplusplus)
    if self.dim == '' and self.type == 'const char*' then
        line = gsub(line, '^(%s*)const char%*', '%1kestrel::ScriptText', 1)
    end
    return line
end

-- The runtime's conversions and pushes that may raise, and the helpers that never do
-- (a text result's c_str() as the runtime's macro takes it).
local gluePieces = {
    {'tolua_pushcppstring%(tolua_S,(.-)%);', 'kestrel::pushBoundText(tolua_S,%1.c_str());'},
    {'tolua_pushstring%(', 'kestrel::pushBoundText('},
    {'tolua_tocppstring%(', 'kestrel::toBoundCppText('},
    {'tolua_tostring%(', 'kestrel::toBoundText('},
    {'tolua_register_gc%(', 'kestrel::registerBoundCollector('},
}

-- The functions that hash the texts they are given: charged at hashing's rate.
local hashing = {['MD5.new'] = true, ['MD5:update'] = true, ['Network:makeMd5'] = true}

-- The functions that make a new native object for the scripts at each call, besides
-- the constructors: what a script could otherwise make without bound in a loop. (A
-- node's clone makes a whole tree: it charges each node itself, scriptCloneNode.)
local factories = {
    ['ISceneManager:createNode2D'] = true,
    ['Transform:addTransformUnit'] = true,
    ['Node2D:addTransformUnit'] = true,
    ['Animator.createColorAnimator'] = true,
    ['Animator.createShaderChangedAnimator'] = true,
    ['MapSeralizer:newBuilding'] = true,
    ['GameWorld:createTroop'] = true,
}

-- The type a making function's result is charged as (its class for a constructor).
local function madeType(self)
    local made = self.type
    if self.name ~= 'new' and self.ptr == '*' then
        made = made .. '*'
    end
    return made
end

-- The pieces of one output call rewritten for a bound call (see the header), or nil
-- when they need nothing; `name` names the function in a refused push's error.
local function boundCallPieces(pieces, name)
    local text = ''
    for i = 1, pieces.n do
        if type(pieces[i]) ~= 'string' then
            return nil
        end
        text = text .. pieces[i]
    end
    local _, _, results = strfind(text, '^ return (%d+);$')
    if results then
        return ' return kestrel::endBoundCall(tolua_S,' .. results .. ',"' .. name .. '");'
    end
    local changed = 0
    for _, piece in ipairs(gluePieces) do
        local count
        text, count = gsub(text, piece[1], piece[2])
        changed = changed + count
    end
    return changed > 0 and text or nil
end

-- Runs `write` with the generator's output going through `filter`, which is given
-- the pieces of one output call as a table and returns the text to write instead, or
-- nil to keep them. (tolua++ loads this file rewriting each closing of a vararg list to
-- also make a table `arg`, so varargs appear here only as function parameters.)
local function filtered(filter, write)
    output = function(...)
        local replaced = filter(arg)
        if replaced then
            rawOutput(replaced)
        else
            rawOutput(unpack(arg, 1, arg.n))
        end
    end
    local ok, message = pcall(write)
    output = rawOutput
    current, converting, pushing = nil, false, nil
    if not ok then
        error(message, 0)
    end
end

-- Whether a function is given texts (a string parameter) or takes the state itself and
-- reads what it likes: only such a function's arguments can cost it work by their size,
-- and the others skip the charge (every bound call pays for it).
local function takesText(self)
    local i = 1
    while self.args and self.args[i] do
        local declared = (self.args[i].type or '') .. ' ' .. (self.args[i].mod or '')
        if strfind(declared, 'char') or strfind(declared, 'string') or strfind(declared, 'lua_State') then
            return true
        end
        i = i + 1
    end
    return false
end

local functionCode = classFunction.supcode
function classFunction:supcode(local_constructor)
    local class = self:inclass()
    local _, _, static = strfind(self.mod, '^%s*(static)')
    local method = class and self.name ~= 'new' and not static
    local last = tonumber(strsub(self.cname, -2, -1)) == 0
    local opened = false
    local makes = (class and self.name == 'new') or factories[qualifiedName(self)]
    local held = false
    local filter = function(pieces)
        local text = pieces[1]
        if pieces.n ~= 1 or type(text) ~= 'string' then
            local rewritten = boundCallPieces(pieces, qualifiedName(self))
            -- The result made: its charge is filed under it, once, right after it is
            -- pushed (a result by value is copied first: the push follows the copy).
            if makes and not held then
                local whole = rewritten
                if not whole then
                    whole = ''
                    for i = 1, pieces.n do
                        whole = whole .. tostring(pieces[i])
                    end
                end
                if strfind(whole, '(tolua_S,(void*)tolua_ret,"', 1, true) or strfind(whole, '(tolua_S,tolua_obj,"', 1, true) then
                    held = true
                    return whole .. '\n    kestrel::holdMadeObject(tolua_S,tolua_ret,tolua_charge);'
                end
            end
            return rewritten
        end
        if text == ' {' and not opened then
            opened = true
            local opening = ' {'
            if hashing[qualifiedName(self)] then
                opening = opening .. '\n  kestrel::chargeHashedArguments(tolua_S);'
            elseif takesText(self) then
                opening = opening .. '\n  kestrel::chargeBoundArguments(tolua_S);'
            end
            if makes then
                opening = opening .. '\n  const size_t tolua_charge = kestrel::chargeMadeObject<' .. madeType(self)
                    .. '>(tolua_S,"' .. qualifiedName(self) .. '");'
            end
            return opening ~= ' {' and opening or nil
        end
        if last and strfind(text, '^%s*!tolua_isnoobj%(') then
            return '     0\n )'
        end
        if last and strfind(text, '^%s*!tolua_isusertable%(tolua_S,1,') then
            return ''
        end
        if text == '  Mtolua_delete(self);' then
            return '  if (kestrel::giveUpScriptObject(tolua_S,1,kestrel::scriptReleasable(self),"'
                .. qualifiedName(self) .. '")) Mtolua_delete(self);'
        end
        return boundCallPieces(pieces, qualifiedName(self))
    end
    filtered(filter, function()
        -- The generator writes a constructor's new_local from within its new.
        current, converting, pushing = self, last, nil
        if class and self.name == 'new' and not local_constructor then
            pushing = 'kestrel::pushScriptMade'
        elseif method and self.ptr == '&' then
            pushing = 'kestrel::pushViewOf'
        elseif method and self.ptr == '*' then
            pushing = 'kestrel::pushResultOf'
        end
        functionCode(self, local_constructor)
    end)
end

local variableCode = classVariable.supcode
function classVariable:supcode()
    local class = self:inclass()
    local _, _, static = strfind(self.mod, '^%s*(static)')
    local member = class and not static
    local setter = false
    local filter = function(pieces)
        local text, name = pieces[1], pieces[2]
        if text == '\nstatic int' and type(name) == 'string' then
            setter = strfind(name, '^tolua_set_') ~= nil
            return nil
        end
        if member and pieces.n == 1 and type(text) == 'string' and strfind(text, '^  if %(!self%) tolua_error%(') then
            -- A getter reads a read-only object too; a setter needs a writable one.
            local type = (setter and '' or 'const ') .. self.parent.type
            return '  { tolua_Error tolua_selferr; if (!kestrel::isBoundObject(tolua_S,1,"' .. type
                .. '",0,&tolua_selferr)) tolua_error(tolua_S,"#finvalid \'self\' in accessing variable \''
                .. qualifiedName(self) .. '\'.",&tolua_selferr); }'
        end
        return boundCallPieces(pieces, qualifiedName(self))
    end
    filtered(filter, function()
        current, converting, pushing = self, true, nil
        if member then
            pushing = 'kestrel::pushFieldOf'
        end
        variableCode(self)
    end)
end

-- The runtime hands array accessors a table naming the object by a bare pointer,
-- which a script can forge or keep past the object's life: an array field needs
-- accessors written by hand (kestrel::arrayFieldOwner) with these disabled.
local arrayCode = classArray.supcode
function classArray:supcode()
    local filter = function(pieces)
        if pieces.n == 1 and pieces[1] == '{' then
            return '{\n#error "an array field needs hand-written accessors (kestrel::arrayFieldOwner)"\n'
        end
        return nil
    end
    filtered(filter, function()
        arrayCode(self)
    end)
end

local packageRegister = classPackage.register
function classPackage:register(pre)
    local filter = function(pieces)
        local text = pieces[1]
        if pieces.n == 1 and text == ' tolua_endmodule(tolua_S);' then
            return text .. '\n kestrel::sealBoundClasses(tolua_S);'
        end
        return nil
    end
    filtered(filter, function()
        packageRegister(self, pre)
    end)
end
